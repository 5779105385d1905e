/*
 * Opens libxlsxwriter once per process, trying the versioned name first, and fills a Library with
 * a dlsym pointer for each name in LANXU_XLSX_FUNCTIONS.
 */
#include "export/xlsx_library.h"

#include <QString>
#include <QtGlobal>
#include <dlfcn.h>
#include <mutex>
#include <stdexcept>
#include <string>

namespace lanxu::xlsx {

namespace {

// Why the load failed, for the warning; set only inside call_once.
std::string loadError;

Library load()
{
    Library lib;
    void* handle = nullptr;
    for (const char* name : {"libxlsxwriter.so.4", "libxlsxwriter.so"}) {
        handle = dlopen(name, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
        if (handle)
            break;
    }
    if (!handle) {
        const char* why = dlerror();
        loadError = why ? why : "libxlsxwriter";
        return lib;
    }
// Any unresolved name discards the whole table, so a null workbook_new is the only failure sign
// library() needs to check.
#define LANXU_XLSX_RESOLVE(name)                                                                    \
    lib.name = reinterpret_cast<decltype(lib.name)>(dlsym(handle, #name));                          \
    if (!lib.name) {                                                                                \
        loadError = "missing function " #name;                                                      \
        return Library{};                                                                           \
    }
    LANXU_XLSX_FUNCTIONS(LANXU_XLSX_RESOLVE)
#undef LANXU_XLSX_RESOLVE
    return lib;
}

}  // namespace

const Library& library()
{
    static std::once_flag once;
    static Library lib;
    std::call_once(once, [] { lib = load(); });
    // The load runs only once, so after a failure every later call warns and throws again without
    // retrying dlopen.
    if (!lib.workbook_new) {
        qWarning("libxlsxwriter: %s", loadError.c_str());
        throw std::runtime_error(QStringLiteral("打开Excel失败！").toStdString());
    }
    return lib;
}

}  // namespace lanxu::xlsx
