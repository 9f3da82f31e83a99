/*
 * Turns the texts of the pages into cells, has libxlsxwriter build the workbook in a scratch file
 * and copies the finished bytes into the target. Layout, size check and title cleaning come first
 * because they may throw, and the workbook is a C handle that no destructor frees. Errors from the
 * library are collected while the sheet is filled, and the target is committed only if none was
 * reported.
 */
#include "XlsxOracle.h"

#include <stdlib.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "base/OutputFile.h"
#include "engine/KolvexError.h"
#include "render/XlsxCellText.h"
#include "render/XlsxExportGrid.h"
#include "render/XlsxLimits.h"

namespace kolvex {
namespace {

// libxlsxwriter writes to a name of its own; it gets a private file that is
// copied into the target once complete.
class ScratchFile {
 public:
  ScratchFile() {
    const char* dir = getenv("TMPDIR");
    name_ = std::string(dir && *dir ? dir : "/tmp") + "/kolvex-xlsx-XXXXXX";
    // mkstemp creates the file and overwrites the X's in name_ itself, so it needs the writable
    // buffer.
    int fd = mkstemp(name_.data());
    if (fd < 0) throw KolvexError("ERROR: No se puede crear un archivo temporal");
    close(fd);
  }
  ~ScratchFile() { std::remove(name_.c_str()); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
};

KolvexError XlsxError(const std::string& path, lxw_error error) {
  return KolvexError("ERROR: No se puede escribir la hoja de calculo " + path + ": " +
                     lxw_strerror(error));
}

void CopyInto(const std::string& from, OutputFile& to) {
  std::ifstream in(from, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw KolvexError("ERROR: No se puede leer el archivo temporal " + from);
  to.Append(bytes.data(), bytes.size());
}

}  // namespace

int ExportXlsx(const PageSource& pages, const DocumentTotals& totals, const std::string& path,
               const std::string& titleUtf8) {
  OutputFile file(path);
  SheetLayout sheet = PlaceTextsInCells(pages, totals);
  FitIntoSheet(sheet);
  std::string title = XmlSafeText(titleUtf8);  // libxlsxwriter writes it as it is

  // From here to workbook_close nothing throws, so the workbook is always freed.
  ScratchFile scratch;
  lxw_workbook* workbook = workbook_new(scratch.Name().c_str());
  if (!workbook) throw KolvexError("ERROR: No hay memoria para la hoja de calculo");
  lxw_error error = LXW_NO_ERROR;
  // Keeps the first error: if setting a width fails and closing succeeds, the width's error is
  // still the one thrown.
  auto note = [&error](lxw_error result) {
    if (error == LXW_NO_ERROR) error = result;
  };
  if (!title.empty()) {
    lxw_doc_properties properties{};
    properties.title = title.data();
    note(workbook_set_properties(workbook, &properties));
  }
  lxw_worksheet* worksheet = workbook_add_worksheet(workbook, kXlsxSheetName);
  // Cells formatted as text also stay text when someone edits them later.
  lxw_format* asText = workbook_add_format(workbook);
  if (asText) format_set_num_format(asText, "@");
  if (worksheet) {
    for (std::size_t column = 0; column < sheet.ColumnWidthsMM.size(); ++column) {
      auto col = static_cast<lxw_col_t>(column);
      note(worksheet_set_column(worksheet, col, col,
                                ColumnWidthInChars(sheet.ColumnWidthsMM[column]), nullptr));
    }
    // Written as strings, so a text such as "=1+1" does not become a formula.
    for (const SheetCell& cell : sheet.Cells)
      note(worksheet_write_string(worksheet, static_cast<lxw_row_t>(cell.Row),
                                  static_cast<lxw_col_t>(cell.Column), cell.Text.c_str(), asText));
  } else {
    note(LXW_ERROR_MEMORY_MALLOC_FAILED);
  }
  // Closing writes the file and frees the workbook even when it fails, so the code above must not
  // return early, and worksheet and asText must not be used afterwards.
  note(workbook_close(workbook));
  if (error != LXW_NO_ERROR) throw XlsxError(path, error);

  CopyInto(scratch.Name(), file);
  file.Commit();
  return static_cast<int>(pages.Count());
}

}  // namespace kolvex
