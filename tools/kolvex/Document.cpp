/*
 * Turns parsed command-line arguments into document settings and brings the library's current
 * report to the point where it can be exported, printed or shown. ReadDocumentOptions collects the
 * settings. LoadDocument then describes the definition, opens it, plans the data against that
 * description, applies the printer, page, font and thermal settings, and feeds the planned values.
 * Code page, strict mode and message routing are set before the definition is read, because they
 * govern that reading too. A command does its own work after LoadDocument and ends with
 * StatusAfterWarnings, which turns the count of warnings said into an exit status.
 */
#include "Document.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "CodePage1252.h"
#include "DataDocument.h"
#include "FeedPlan.h"
#include "LibraryMessages.h"
#include "Terminal.h"
#include "ToolError.h"
#include "kolvex.h"

namespace kolvex::tool {

// The third number is how many values an option takes, and ReadDocumentOptions indexes by it:
// --page has 2 and is read as page[0] and page[1], --font has 3 and is read up to font[2]. Change
// both places together.
std::vector<OptionSpec> DocumentOptionSpecs() {
  return {{"--data", "", 1}, {"--title", "", 1}, {"--printer", "", 1}, {"--page", "", 2},
          {"--font", "", 3}, {"--utf8", "", 0},  {"--strict", "", 0},  {"--thermal", "", 2}};
}

// The pointer is a constant set to a literal, so it has its value before dynamic initialization
// begins. Help strings that other files join from it at startup depend on that.
const char* const kDocumentOptionsHelp =
    "  --data DATA.json      los valores del documento ('-' lee la entrada estandar):\n"
    "                        {\"BANDA\": {\"CAMPO\": valor}} para una banda que se imprime\n"
    "                        una vez, {\"BANDA\": [{\"CAMPO\": valor, \"SUBBANDA\": [...]},\n"
    "                        ...]} para los registros de una banda de detalle y de sus\n"
    "                        subdetalles; el nombre relativo de una imagen se toma de la\n"
    "                        carpeta de DATA\n"
    "  --title T             el titulo del reporte (nombre del trabajo, campos TITREP)\n"
    "  --printer MASCARA     la impresora, por una mascara de nombre (* ? [a-z])\n"
    "  --page A L            ancho y largo de la pagina en la unidad del reporte (papel\n"
    "                        propio)\n"
    "  --font NOMBRE TAMANO COLOR  la fuente del reporte; COLOR #RRGGBB o un numero\n"
    "  --utf8                la definicion y los textos son UTF-8 (si no, Windows-1252;\n"
    "                        los textos de los datos se convierten)\n"
    "  --thermal PPP PUNTOS  una impresora de tickets ESC/POS de PPP puntos por pulgada\n"
    "                        y PUNTOS de ancho (203 576: 80 mm, 203 384: 58 mm; PUNTOS\n"
    "                        0: el ancho imprimible), como TERMICA: se imprime en ESC/POS\n"
    "  --strict              exactamente esto, o nada: con algun aviso (un texto cortado\n"
    "                        en su campo, un codigo de barras no dibujado, registros no\n"
    "                        impresos, una mascara de impresora que no responde, una\n"
    "                        palabra de DEF omitida, un campo fuera de su banda o de la\n"
    "                        pagina) no se escribe, imprime ni muestra nada y el\n"
    "                        estado de salida es 1\n"
    "Los avisos van a la salida de errores como 'kolvex: AVISO: ...'.\n";

DocumentOptions ReadDocumentOptions(const Arguments& arguments) {
  // The message can quote the second name because a count that is neither 1 nor 0 means at least
  // two.
  if (arguments.Positional().size() != 1)
    throw UsageError(arguments.Positional().empty()
                         ? "no se dio ninguna definicion"
                         : "una sola definicion, no " + arguments.Positional()[1]);
  DocumentOptions options;
  options.definition = arguments.Positional()[0];
  options.data = arguments.Value("--data");
  options.title = arguments.Value("--title");
  // Presence is kept apart from an empty text: an empty --printer still makes LoadDocument call
  // SetPrinter, while an empty title or data counts as not given.
  if (arguments.Has("--printer")) options.printer = arguments.Value("--printer");
  // Width and length are filled in together, which lets LoadDocument test pageWidth alone before
  // it reads both.
  if (arguments.Has("--page")) {
    const auto& page = arguments.Values("--page");
    options.pageWidth = ParseNumber(page[0], "--page");
    options.pageLength = ParseNumber(page[1], "--page");
  }
  if (arguments.Has("--font")) {
    const auto& font = arguments.Values("--font");
    options.font = DocumentOptions::Font{font[0], ParseWholeNumber(font[1], "--font"),
                                         ParseColour(font[2], "--font")};
  }
  if (arguments.Has("--thermal")) {
    const auto& thermal = arguments.Values("--thermal");
    options.thermal = DocumentOptions::Thermal{ParseWholeNumber(thermal[0], "--thermal"),
                                               ParseWholeNumber(thermal[1], "--thermal")};
    // 0 and below mean other things to the library; here they are mistakes.
    if (options.thermal->dpi <= 0)
      throw UsageError("--thermal: la resolucion debe ser de mas de 0 puntos por pulgada");
    if (options.thermal->dots < 0)
      throw UsageError("--thermal: el ancho debe ser de 0 (el ancho imprimible) o mas puntos");
  }
  options.utf8 = arguments.Has("--utf8");
  options.strict = arguments.Has("--strict");
  return options;
}

// Checks the path, has CheckReport write its description into a buffer, and parses that text into
// bands and fields. The band and item indexes of the result are the ones Feed later passes to
// AgrItem, so the shape and the report that InitReport opens must come from the same definition.
ReportShape DescribeDefinition(const std::string& definition) {
  std::error_code error;
  // The error_code form does not throw. When the status cannot be found out its type is none,
  // which fails exists() just as a missing file does, so both end in the first message.
  const auto status = std::filesystem::status(definition, error);
  if (!std::filesystem::exists(status))
    throw ToolError("no se puede leer " + definition + ": no existe el archivo");
  if (std::filesystem::is_directory(status)) throw ToolError(definition + " es una carpeta");
  // A pipe or a device could block the command for ever.
  if (!std::filesystem::is_regular_file(status))
    throw ToolError("no se puede leer " + definition + ": no es un archivo normal");

  MuteLibraryMessages();  // the reader's notes come back in the description
  std::vector<char> text(1 << 16);
  int32_t length = CheckReport(definition.c_str(), text.data(), static_cast<int32_t>(text.size()));
  // The length returned is that of the whole description, without its terminator, even when the
  // buffer was too small. A length equal to the size is already too long: 65536 characters need
  // 65537 bytes, hence the + 1 and the second call.
  if (length >= static_cast<int32_t>(text.size())) {
    text.resize(static_cast<std::size_t>(length) + 1);
    length = CheckReport(definition.c_str(), text.data(), static_cast<int32_t>(text.size()));
  }
  // Taken after the last CheckReport, so it belongs to the reading whose text is used. The checks
  // that throw wait until the library is unmuted, so a refusal does not leave its messages off.
  const std::string failure = LibraryError();
  UnmuteLibraryMessages();
  if (length < 0) throw ToolError("no se puede leer " + definition);
  // What the reader noted comes before what follows from it; InitReport says
  // it again only when the definition is read on.
  if (!failure.empty()) {
    SayLibraryWarnings();
    throw ToolError(definition + ": " + failure + " ('kolvex check " + definition +
                    "' muestra donde)");
  }
  ReportShape shape =
      ReadReportShape(std::string_view(text.data(), static_cast<std::size_t>(length)));
  if (shape.bands.empty()) {
    SayLibraryWarnings();
    throw ToolError(definition + " no es una definicion de reporte: no se leyo ninguna banda");
  }
  return shape;
}

namespace {

// A text the host passes, in the library's code page.
std::string HostText(const std::string& utf8Text, bool utf8) {
  return utf8 ? utf8Text : Utf8ToCp1252(utf8Text, nullptr);
}

// The order of the plan is what groups values into records, so they go in exactly as they stand
// and the first refusal ends the feed. The library is asked for its error after each AgrItem,
// which ties the error to the value just given and lets plan.Where name it, for example
// DETALLE[2].PRECIO.
void Feed(const FeedPlan& plan, const ReportShape& shape) {
  FeedProgress progress(plan.values.size(), StandardErrorIsTerminal());
  for (std::size_t i = 0; i < plan.values.size(); ++i) {
    const FeedValue& value = plan.values[i];
    AgrItem(value.band, value.item, value.value.c_str());
    if (LastError(nullptr, 0) > 0)  // the library has said why
      throw ToolError("el valor de " + plan.Where(value, shape) + " fue rechazado");
    if (LastWarnings(nullptr, 0) > 0) SayLibraryWarnings();
    progress.Fed(i + 1);
  }
}

// A definition read as Windows-1252 that is UTF-8 shows its accents wrong.
void WarnOfUtf8(const std::string& definition) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(definition, error)) return;
  std::ifstream in(definition, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Pure ASCII reads the same in both encodings and gets no warning.
  if (IsMultiByteUtf8(text))
    SayWarning(definition +
               " es UTF-8 con caracteres de mas de un byte, leido como Windows-1252 sin --utf8 "
               "(\"Caf\xC3\x83\xC2\xA9\" por \"Caf\xC3\xA9\"): de --utf8");
}

}  // namespace

void LoadDocument(const DocumentOptions& options) {
  // 65001 is the UTF-8 code page. It must be set before DescribeDefinition and InitReport, since
  // both have the library read the definition.
  if (options.utf8) SetCodePage(65001);
  // The library then refuses a run that warns; what warned before it is ours to refuse.
  if (options.strict) SetStrict(1);
  RouteLibraryMessages(options.utf8);
  const ReportShape shape = DescribeDefinition(options.definition);
  if (!options.utf8) WarnOfUtf8(options.definition);

  // The definition's warnings come before what the data makes of them: a
  // band kind that names nothing explains why its records are refused.
  const std::string title = HostText(options.title, options.utf8);
  InitReport(options.definition.c_str(), title.empty() ? nullptr : title.c_str());
  // Read once by CheckReport already: an error now means the file changed or went.
  if (const std::string failure = LibraryError(); !failure.empty()) throw ToolError(failure);
  SayLibraryWarnings();

  FeedPlan plan;
  if (!options.data.empty()) {
    FeedOptions feed{options.definition, options.utf8, {}, SayWarning};
    // For datos/ventas.json this is datos, and relative picture names are taken from there.
    // Standard input has no folder, so the directory stays empty and the names are passed on
    // unchanged.
    if (options.data != "-")
      feed.pictureDirectory = std::filesystem::path(options.data).parent_path().string();
    // The whole plan is made before the settings and the first AgrItem, so data that does not fit
    // the shape ends the command with no value fed. Without data the plan stays empty and Feed has
    // nothing to do.
    plan = PlanFeed(ReadDataFile(options.data), shape, feed);
  }
  if (options.printer) {
    SetPrinter(HostText(*options.printer, options.utf8).c_str());
    SayLibraryWarnings();
  }
  if (options.pageWidth) {
    SetPage(*options.pageWidth, *options.pageLength);
    SayLibraryWarnings();  // a standard paper keeps its size
  }
  if (options.font)
    SetFont(HostText(options.font->name, options.utf8).c_str(), options.font->size,
            options.font->colour);
  if (options.thermal && SetThermal(options.thermal->dpi, options.thermal->dots) < 0)
    throw ToolError("--thermal " + std::to_string(options.thermal->dpi) + " " +
                    std::to_string(options.thermal->dots) + " fue rechazado");
  Feed(plan, shape);
  // Placed after Feed so that the count takes in the warnings of every step above, from the
  // definition to the last value.
  if (const std::size_t said = WarningsSaid(); options.strict && said > 0)
    throw ToolError("--strict: " + std::to_string(said) + (said == 1 ? " aviso" : " avisos") +
                    " antes de hacer el documento: no se hizo nada");
}

// The library's pending warnings are said first because WarningsSaid counts what has been said;
// asked earlier, it would miss those raised by the export, print or preview. Without --strict the
// result is 0 however many there were.
int StatusAfterWarnings(const DocumentOptions& options) {
  SayLibraryWarnings();
  const std::size_t said = WarningsSaid();
  if (!options.strict || said == 0) return 0;
  Say("--strict: " + std::to_string(said) + (said == 1 ? " aviso" : " avisos") +
      ", estado de salida 1");
  return 1;
}

}  // namespace kolvex::tool
