// render, print and preview: a document made from a definition and its data.
#include <filesystem>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <io.h>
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

const char* const kFormats[] = {"pdf", "png", "html", "xlsx", "kvx", "escpos"};

std::string Lowered(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The format from --format or the output's extension; UsageError when neither tells.
std::string OutputFormat(const std::string& output, const std::string& format) {
  if (!format.empty()) return format;  // the library judges it
  const std::string extension = Lowered(fs::path(output).extension().string());
  for (const char* known : kFormats)
    if (extension == std::string(".") + known) return known;
  throw UsageError("cannot tell the format of " + output +
                   ": end it in .pdf, .png, .html, .xlsx, .kvx or .escpos, or give --format");
}

// The format with --dpi's resolution, as ExportRep takes it ("png:300").
std::string WithResolution(const std::string& format, const std::string& dpi) {
  if (dpi.empty()) return format;
  if (Lowered(format) != "png")
    throw UsageError("--dpi is the resolution of a PNG, not of " + format);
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
  if (output.rfind("/dev/", 0) == 0) return;
#endif
  if (fs::is_directory(output, error)) throw ToolError("cannot write " + output + ": a directory");
  fs::path directory = fs::path(output).parent_path();
  if (directory.empty()) directory = ".";
  if (!fs::is_directory(directory, error))
    throw ToolError("cannot write " + output + ": no directory " + directory.string());
  if (access(directory.string().c_str(), W_OK) != 0)
    throw ToolError("cannot write " + output + ": " + directory.string() + " is not writable");
}

std::vector<OptionSpec> RenderOptions() {
  std::vector<OptionSpec> options = DocumentOptionSpecs();
  options.push_back({"--output", "-o", 1});
  options.push_back({"--format", "", 1});
  options.push_back({"--dpi", "", 1});
  return options;
}

int Render(const Arguments& arguments) {
  const DocumentOptions options = ReadDocumentOptions(arguments);
  const std::string output = arguments.Value("--output");
  if (output.empty()) throw UsageError("no output file: give -o OUT");
  const std::string format =
      WithResolution(OutputFormat(output, arguments.Value("--format")), arguments.Value("--dpi"));
  CheckWritable(output);
  LoadDocument(options);
  if (StandardErrorIsTerminal()) Say("writing " + output);
  const int32_t pages = ExportRep(output.c_str(), format.c_str());
  if (pages < 0) {
    SayLibraryWarnings();
    throw ToolError(output + " was not written");
  }
  if (StandardErrorIsTerminal())
    Say(output + ": " + std::to_string(pages) + (pages == 1 ? " page" : " pages"));
  return StatusAfterWarnings(options);
}

int Print(const Arguments& arguments) {
  const DocumentOptions options = ReadDocumentOptions(arguments);
  LoadDocument(options);
  if (StandardErrorIsTerminal()) Say("printing");
  PrintRep();
  if (!LibraryError().empty()) {
    SayLibraryErrorUnlessSaid();
    SayLibraryWarnings();
    throw ToolError("the document was not printed");
  }
  if (StandardErrorIsTerminal()) Say("sent to the printer");
  return StatusAfterWarnings(options);
}

int Preview(const Arguments& arguments) {
  const DocumentOptions options = ReadDocumentOptions(arguments);
  LoadDocument(options);
  PreviewRep();
  if (!LibraryError().empty()) {
    SayLibraryErrorUnlessSaid();
    SayLibraryWarnings();
    throw ToolError("the preview could not be shown");
  }
  return StatusAfterWarnings(options);
}

std::string HelpText(const std::string& head, const char* tail = "") {
  return head + kDocumentOptionsHelp + tail;
}

const std::string kRenderHelp = HelpText(
    "usage: kolvex render DEF [--data DATA.json] -o OUT [options]\n"
    "Makes the document of definition DEF with the values of DATA.json and writes\n"
    "it to OUT as PDF, PNG (a picture per page: out.png, out-2.png...), HTML, an\n"
    "XLSX spreadsheet, the saved-report format (.kvx) or a receipt printer's ESC/POS\n"
    "(.escpos), by OUT's extension. No printer is needed.\n"
    "  -o, --output OUT      the file to write; nothing is left there on failure; with\n"
    "                        --format escpos also a device (/dev/usb/lp0, COM3)\n"
    "  --format F            pdf, png, html, xlsx, kvx or escpos, whatever OUT's extension\n"
    "                        (png:300 is a PNG at 300 dots per inch)\n"
    "  --dpi N               the resolution of a PNG, 1 to 4800 (default 150)\n",
    "Exit status: 0 written, 1 the job failed (the reason on standard error) or, with\n"
    "--strict, there was a warning (OUT is written all the same), 2 bad usage.\n");
const std::string kPrintHelp = HelpText(
    "usage: kolvex print DEF [--data DATA.json] [options]\n"
    "Prints the document on the report's printer (IMPRESORA of the definition,\n"
    "else --printer, else the system's default). 'kolvex printers' lists them.\n"
    "A printer without a driver (a raw queue) gets ESC/POS; --thermal sends it\n"
    "ESC/POS whatever the printer.\n",
    "Exit status: 0 sent, 1 the job failed or, with --strict, there was a warning\n"
    "(the document is sent all the same), 2 bad usage.\n");
const std::string kPreviewHelp = HelpText(
    "usage: kolvex preview DEF [--data DATA.json] [options]\n"
    "Shows the document in the preview window and returns when it is closed.\n"
    "Needs a screen and an installed printer.\n",
    "Exit status: 0 closed, 1 the preview could not be shown or, with --strict,\n"
    "there was a warning, 2 bad usage.\n");

}  // namespace

const Command kRenderCommand{"render", "write a document to PDF, PNG, HTML, XLSX, .kvx or ESC/POS",
                             kRenderHelp.c_str(), RenderOptions, Render};
const Command kPrintCommand{"print", "print a document", kPrintHelp.c_str(), DocumentOptionSpecs,
                            Print};
const Command kPreviewCommand{"preview", "show a document in the preview window",
                              kPreviewHelp.c_str(), DocumentOptionSpecs, Preview};

}  // namespace kolvex::tool
