/* A host that takes its standard error away from the library, as tills do:
 *   message_host LIBRARY closed-pipe          standard error is a pipe nobody reads
 *   message_host LIBRARY reopened FILE        closes descriptor 2 after loading the
 *                                             library, then opens FILE, which lands on it
 * Each makes the library show an error with no handler set, then says "vivo" on
 * standard output and ends with 0: a host that dies of the message never does. */
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

typedef int32_t (*ExportRepFn)(const char*, const char*);

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const int reopened = strcmp(argv[2], "reopened") == 0;
  if (!reopened) {
    int ends[2];
    if (pipe(ends) != 0) return 2;
    close(ends[0]);
    dup2(ends[1], STDERR_FILENO);
    close(ends[1]);
  }
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!library) return 3;
  ExportRepFn export_rep = (ExportRepFn)dlsym(library, "ExportRep");
  if (!export_rep) return 3;
  if (reopened) {
    if (argc < 4) return 2;
    close(STDERR_FILENO);
    if (open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0600) != STDERR_FILENO) return 4;
  }
  export_rep("/tmp/kolvex-message-host-never-written", "formato-que-no-existe");
  printf("vivo\n");
  return 0;
}
