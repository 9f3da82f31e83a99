// libxlsxwriter, opened when the first spreadsheet is written.
#include <xlsxwriter.h>

#include "platform/posix/LazyLibrary.h"

namespace {
// The number in the file name is the library's binary interface version. The signatures below come
// from the included header, so header and number have to change together. The object is visible in
// this file only, and each entry below names it.
kolvex::LazyLibrary xlsx("libxlsxwriter.so.4");
}

// An entry gives the library object, the return type, the function's name, its parameters and then
// the parameter names alone, in the same order.
KOLVEX_LAZY_FUNCTION(xlsx, lxw_workbook*, workbook_new, (const char* file), (file))
KOLVEX_LAZY_FUNCTION(xlsx, lxw_format*, workbook_add_format, (lxw_workbook * book), (book))
KOLVEX_LAZY_FUNCTION(xlsx, lxw_worksheet*, workbook_add_worksheet,
                     (lxw_workbook * book, const char* name), (book, name))
KOLVEX_LAZY_FUNCTION(xlsx, lxw_error, workbook_close, (lxw_workbook * book), (book))
KOLVEX_LAZY_FUNCTION(xlsx, lxw_error, workbook_set_properties,
                     (lxw_workbook * book, lxw_doc_properties* properties), (book, properties))
KOLVEX_LAZY_FUNCTION(xlsx, lxw_error, worksheet_set_column,
                     (lxw_worksheet * sheet, lxw_col_t first, lxw_col_t last, double width,
                      lxw_format* format),
                     (sheet, first, last, width, format))
KOLVEX_LAZY_FUNCTION(xlsx, lxw_error, worksheet_write_string,
                     (lxw_worksheet * sheet, lxw_row_t row, lxw_col_t col, const char* text,
                      lxw_format* format),
                     (sheet, row, col, text, format))
KOLVEX_LAZY_FUNCTION(xlsx, void, format_set_num_format, (lxw_format * format, const char* text),
                     (format, text))
KOLVEX_LAZY_FUNCTION(xlsx, char*, lxw_strerror, (lxw_error error), (error))
