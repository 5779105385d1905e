#pragma once
// libxlsxwriter, loaded at run time with its own symbol scope.
//
// libxlsxwriter zips through the system minizip, while QuaZip (linked into the program for
// reading workbooks) exports a modified minizip under the same function names. Linked together,
// libxlsxwriter's calls land in QuaZip's copy and crash. So the library is never linked: it is
// opened with RTLD_DEEPBIND, which makes it and its minizip bind to each other first. Every
// workbook writer goes through the functions below (same names and types as in xlsxwriter.h).

#include <xlsxwriter.h>

namespace lanxu::xlsx {

struct Library {
#define LANXU_XLSX_FUNCTIONS(X)                                                                     \
    X(workbook_new)                                                                                 \
    X(workbook_add_worksheet)                                                                       \
    X(workbook_add_format)                                                                          \
    X(workbook_close)                                                                               \
    X(lxw_workbook_free)                                                                            \
    X(lxw_strerror)                                                                                 \
    X(format_set_font_name)                                                                         \
    X(format_set_font_size)                                                                         \
    X(format_set_bold)                                                                              \
    X(format_set_align)                                                                             \
    X(format_set_border)                                                                            \
    X(format_set_num_format)                                                                        \
    X(worksheet_set_row)                                                                            \
    X(worksheet_set_column)                                                                         \
    X(worksheet_set_selection)                                                                      \
    X(worksheet_merge_range)                                                                        \
    X(worksheet_write_string)                                                                       \
    X(worksheet_write_number)                                                                       \
    X(worksheet_write_datetime)                                                                     \
    X(worksheet_write_boolean)                                                                      \
    X(worksheet_write_blank)
#define LANXU_XLSX_MEMBER(name) decltype(&::name) name = nullptr;
    LANXU_XLSX_FUNCTIONS(LANXU_XLSX_MEMBER)
#undef LANXU_XLSX_MEMBER
};

// The loaded library; throws std::runtime_error("打开Excel失败！…") when it cannot be loaded.
const Library& library();

}  // namespace lanxu::xlsx
