/* A host in C: the receipt of examples/ticket.def with the values of
 * examples/ticket.json, written as a PDF through the library, as
 * `kolvex render examples/ticket.def --data examples/ticket.json -o ticket.pdf`
 * does.
 *
 *   cc host.c $(pkg-config --cflags --libs kolvex) -o host
 *   ./host examples/ticket.def ticket.pdf
 *
 * Texts are Windows-1252, the library's code page unless SetCodePage says
 * otherwise: "\355" (0xED) is i with an acute accent, "\351" (0xE9) e with
 * one, "\200" (0x80) the euro sign. */
#include <kolvex.h>
#include <stdio.h>

static void KOLVEX_API PrintMessage(const char* text) { fprintf(stderr, "kolvex: %s\n", text); }

/* The index of a field of a band, by names; -1 (and a word why) when the
 * definition has no such band or field. */
static int32_t Field(const char* band, const char* field, int32_t* bandIndex) {
  int32_t item;
  *bandIndex = FindBand(band);
  item = *bandIndex < 0 ? -1 : FindItem(*bandIndex, field);
  if (item < 0) fprintf(stderr, "host: no field %s in band %s\n", field, band);
  return item;
}

/* Gives a field its value; 0 when the field does not exist or the library refused it. */
static int Give(const char* band, const char* field, const char* value) {
  int32_t bandIndex;
  int32_t item = Field(band, field, &bandIndex);
  if (item < 0) return 0;
  AgrItem(bandIndex, item, value);
  return LastError(NULL, 0) == 0;
}

int main(int argc, char** argv) {
  static const char* const lines[][2] = {{"2 x Barra de pan", "2.40"},
                                         {"Leche entera 1 l", "1.15"},
                                         {"Croissant", "1.30"},
                                         {"Caf\351 con leche", "1.60"}};
  const char* definition = argc > 1 ? argv[1] : "examples/ticket.def";
  const char* output = argc > 2 ? argv[2] : "ticket.pdf";
  char error[512];
  char warnings[4096];
  int ok = 1;
  int32_t pages;
  size_t i;

  SetMessageHandler(PrintMessage); /* no message box: messages to standard error */
  InitReport(definition, NULL);
  if (LastError(error, sizeof error) > 0) { /* a file that cannot be opened shows no message */
    fprintf(stderr, "host: %s\n", error);
    return 1;
  }

  ok &= Give("CABECERA", "TIENDA", "Panader\355a La Espiga");
  /* A record per line: values in item order; the next ARTICULO starts the next record. */
  for (i = 0; i < sizeof lines / sizeof lines[0]; ++i) {
    ok &= Give("LINEA", "ARTICULO", lines[i][0]);
    ok &= Give("LINEA", "IMPORTE", lines[i][1]);
  }
  ok &= Give("TOTALES", "TOTAL", "TOTAL  6.45 \200");
  if (!ok) return 1;

  pages = ExportRep(output, "pdf"); /* commits the last record and runs the report */
  /* What was printed otherwise than given: a value cut at its field, a barcode not drawn... */
  if (LastWarnings(warnings, sizeof warnings) > 0) fputs(warnings, stderr);
  if (pages < 0) return 1;
  printf("%s: %d page%s\n", output, (int)pages, pages == 1 ? "" : "s");
  return 0;
}
