// render, print and preview: a document made from a definition and its data.
#include <filesystem>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <io.h>
// The Windows C runtime names this call with a leading underscore and defines no W_OK; 2 is the
// mode that asks for write permission.
#define access _access
#define W_OK 2
#else
#include <unistd.h>
#endif

#include "Commands.h"
#include "Document.h"
#include "LibraryMessages.h"
#include "Terminal.h"
#include "ToolError.h"
#include "kolvex.h"

namespace kolvex::tool {
namespace {

namespace fs = std::filesystem;

// Written in lower case and without the dot, because OutputFormat lowers the extension and adds
// the dot itself. A new entry also needs its place in that function's message and in the render
// help.
const char* const kFormats[] = {"pdf", "png", "html", "xlsx", "kvx", "escpos"};

// Changes ASCII letters alone, so the result does not depend on the locale and the bytes of
// multi-byte characters come through whole.
std::string Lowered(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The format from --format or the output's extension; UsageError when neither tells.
std::string OutputFormat(const std::string& output, const std::string& format) {
  if (!format.empty()) return format;  // the library judges it
  // informe.PDF gives .pdf and so pdf. A file named just .pdf has no extension by the rules of
  // std::filesystem and ends in the UsageError.
  const std::string extension = Lowered(fs::path(output).extension().string());
  for (const char* known : kFormats)
    if (extension == std::string(".") + known) return known;
  throw UsageError("no se sabe el formato de " + output +
                   ": terminelo en .pdf, .png, .html, .xlsx, .kvx o .escpos, o de --format");
}

// The format with --dpi's resolution, as ExportRep takes it ("png:300").
std::string WithResolution(const std::string& format, const std::string& dpi) {
  if (dpi.empty()) return format;
  // The whole format is compared, so --format png:200 with --dpi 300 is refused instead of
  // becoming png:200:300, while PNG with 300 gives PNG:300.
  if (Lowered(format) != "png")
    throw UsageError("--dpi es la resolucion de un PNG, no de " + format);
  return format + ":" + dpi;  // the library judges the number
}

// Said before any work is done; the library checks again when it writes.
// A device (a receipt printer's /dev/usb/lp0, COM3) is judged by the library.
void CheckWritable(const std::string& output) {
  std::error_code error;
  const fs::file_status status = fs::status(output, error);
  if (fs::is_character_file(status) || fs::is_fifo(status) || fs::is_socket(status) ||
      fs::is_block_file(status))
    return;
#ifdef _WIN32
  if (output.rfind("\\\\.\\", 0) == 0) return;
#else
  // Matched by name as well as by type, so a device path that does not exist at this moment still
  // goes to the library instead of being judged by its folder.
  if (output.rfind("/dev/", 0) == 0) return;
#endif
  if (fs::is_directory(output, error))
    throw ToolError("no se puede escribir " + output + ": es una carpeta");
  // A bare name such as out.pdf has an empty parent, which is_directory would reject; it means the
  // current folder.
  fs::path directory = fs::path(output).parent_path();
  if (directory.empty()) directory = ".";
  if (!fs::is_directory(directory, error))
    throw ToolError("no se puede escribir " + output + ": no existe la carpeta " +
                    directory.string());
  if (access(directory.string().c_str(), W_OK) != 0)
    throw ToolError("no se puede escribir " + output + ": " + directory.string() +
                    " no admite escritura");
}

std::vector<OptionSpec> RenderOptions() {
  std::vector<OptionSpec> options = DocumentOptionSpecs();
  options.push_back({"--output", "-o", 1});
  options.push_back({"--format", "", 1});
  options.push_back({"--dpi", "", 1});
  return options;
}

// What the arguments alone can settle comes before LoadDocument: the format, the resolution and
// the output's folder. An unknown extension thus ends as misuse before the definition or the data
// is opened.
int Render(const Arguments& arguments) {
  const DocumentOptions options = ReadDocumentOptions(arguments);
  const std::string output = arguments.Value("--output");
  if (output.empty()) throw UsageError("falta el archivo de salida: de -o SALIDA");
  const std::string format =
      WithResolution(OutputFormat(output, arguments.Value("--format")), arguments.Value("--dpi"));
  CheckWritable(output);
  LoadDocument(options);
  if (StandardErrorIsTerminal()) Say("escribiendo " + output);
  // A negative result is a failure, anything else the number of pages. On failure the warnings are
  // said before the throw, because StatusAfterWarnings, which would say them, is then not reached.
  const int32_t pages = ExportRep(output.c_str(), format.c_str());
  if (pages < 0) {
    SayLibraryWarnings();
    throw ToolError(output + " no se escribio");
  }
  if (StandardErrorIsTerminal())
    Say(output + ": " + std::to_string(pages) + (pages == 1 ? " pagina" : " paginas"));
  return StatusAfterWarnings(options);
}

// PrintRep gives no result to test, so success is judged by LibraryError being empty afterwards.
// On failure the library's error and warnings are said before the throw, so the cause stands ahead
// of the closing message.
int Print(const Arguments& arguments) {
  const DocumentOptions options = ReadDocumentOptions(arguments);
  LoadDocument(options);
  if (StandardErrorIsTerminal()) Say("imprimiendo");
  PrintRep();
  if (!LibraryError().empty()) {
    SayLibraryErrorUnlessSaid();
    SayLibraryWarnings();
    throw ToolError("el documento no se imprimio");
  }
  if (StandardErrorIsTerminal()) Say("enviado a la impresora");
  return StatusAfterWarnings(options);
}

// Same pattern as Print. PreviewRep comes back once the window is closed, so the final status also
// covers warnings raised while it was open.
int Preview(const Arguments& arguments) {
  const DocumentOptions options = ReadDocumentOptions(arguments);
  LoadDocument(options);
  PreviewRep();
  if (!LibraryError().empty()) {
    SayLibraryErrorUnlessSaid();
    SayLibraryWarnings();
    throw ToolError("no se pudo mostrar la vista previa");
  }
  return StatusAfterWarnings(options);
}

// The three parts are joined with nothing between them, so each must end with its own newline.
std::string HelpText(const std::string& head, const char* tail = "") {
  return head + kDocumentOptionsHelp + tail;
}

// The joined text has to live in an object that lasts as long as the program, because the commands
// below keep bare pointers into it.
const std::string kRenderHelp = HelpText(
    "uso: kolvex render DEF [--data DATA.json] -o SALIDA [opciones]\n"
    "Hace el documento de la definicion DEF con los valores de DATA.json y lo\n"
    "escribe en SALIDA como PDF, PNG (una imagen por pagina: out.png, out-2.png...),\n"
    "HTML, una hoja de calculo XLSX, el formato de reporte guardado (.kvx) o el\n"
    "ESC/POS de una impresora de tickets (.escpos), segun la extension de SALIDA.\n"
    "No hace falta ninguna impresora.\n"
    "  -o, --output SALIDA   el archivo a escribir; si algo falla no queda nada; con\n"
    "                        --format escpos tambien un dispositivo (/dev/usb/lp0, COM3)\n"
    "  --format F            pdf, png, html, xlsx, kvx o escpos, sea cual sea la\n"
    "                        extension de SALIDA (png:300 es un PNG a 300 puntos por\n"
    "                        pulgada)\n"
    "  --dpi N               la resolucion de un PNG, de 1 a 4800 (150 por omision)\n",
    "Estado de salida: 0 escrito, 1 el trabajo fallo (el motivo en la salida de\n"
    "errores) o, con --strict, hubo un aviso (SALIDA no se toca), 2 mal uso.\n");
const std::string kPrintHelp = HelpText(
    "uso: kolvex print DEF [--data DATA.json] [opciones]\n"
    "Imprime el documento en la impresora del reporte (IMPRESORA de la definicion,\n"
    "si no --printer, si no la predeterminada del sistema). 'kolvex printers' las\n"
    "lista. Una impresora sin controlador (una cola raw) recibe ESC/POS; --thermal\n"
    "envia ESC/POS sea cual sea la impresora.\n",
    "Estado de salida: 0 enviado, 1 el trabajo fallo o, con --strict, hubo un aviso\n"
    "(no se envia nada), 2 mal uso.\n");
const std::string kPreviewHelp = HelpText(
    "uso: kolvex preview DEF [--data DATA.json] [opciones]\n"
    "Muestra el documento en la ventana de vista previa y vuelve cuando se cierra.\n"
    "Necesita una pantalla y una impresora instalada.\n",
    "Estado de salida: 0 cerrada, 1 no se pudo mostrar la vista previa o, con\n"
    "--strict, hubo un aviso (no se abre la ventana), 2 mal uso.\n");

}  // namespace

// The pointer is taken during startup, so the commands must stay below the help strings: within
// one file, initialization follows the order of definition. Startup code in another file must not
// read these commands, since the order between files is not fixed.
const Command kRenderCommand{"render",
                             "escribir un documento en PDF, PNG, HTML, XLSX, .kvx o ESC/POS",
                             kRenderHelp.c_str(), RenderOptions, Render};
const Command kPrintCommand{"print", "imprimir un documento", kPrintHelp.c_str(),
                            DocumentOptionSpecs, Print};
const Command kPreviewCommand{"preview", "mostrar un documento en la ventana de vista previa",
                              kPreviewHelp.c_str(), DocumentOptionSpecs, Preview};

}  // namespace kolvex::tool
