/*
 * Queries over rendered pages: the texts of one page, and whether the report draws anything.
 */
#include "print/pages.h"

namespace lanxu::print {

QStringList RenderedReport::texts(int page) const
{
    QStringList out;
    if (page < 0 || page >= int(pages.size()))
        return out;
    for (const Primitive& p : pages[size_t(page)].items) {
        if (p.kind == Primitive::Kind::Text)
            out << p.text;
    }
    return out;
}

bool RenderedReport::isBlank() const
{
    for (const Page& page : pages) {
        for (const Primitive& p : page.items) {
            // Any primitive other than text counts as drawing, even one with no content; text that
            // is only whitespace does not.
            if (p.kind != Primitive::Kind::Text || !p.text.trimmed().isEmpty())
                return false;
        }
    }
    return true;
}

}  // namespace lanxu::print
