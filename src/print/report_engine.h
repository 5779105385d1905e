#pragma once
// Lays a template out on pages: bands placed top to bottom, the data band once per row of its
// dataset (as labels across and down when it has columns), page breaks with the page header,
// the column header repeated and the page footer on every page.

#include "print/dataset.h"
#include "print/pages.h"
#include "print/report_template.h"

namespace lanxu::print {

struct RenderOptions {
    // Designer preview: items that cannot be answered (no such dataset, field or variable, a
    // picture or barcode that fails) print as written, and a data band whose dataset is not
    // there shows sample rows.
    bool design = false;
    int designRows = 3;
};

// Throws TemplateError (naming the template and the line of the object) for an unknown dataset,
// field or variable, a missing picture, barcode data that cannot be encoded, or a band higher
// than the page.
RenderedReport renderReport(const ReportTemplate& tmpl, const ReportData& data,
                            const RenderOptions& options = {});

}  // namespace lanxu::print
