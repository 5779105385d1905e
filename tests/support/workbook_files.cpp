/*
 * Builds and reads zip files with minizip for the workbook tests. writeZip packs named parts and
 * zipPart reads one back. spreadsheetXml, plainStyles and workbookParts make the XML of a
 * one-sheet workbook. The workbook relationships link shared strings and styles parts that
 * workbookParts does not return; plainStyles gives a styles part.
 */
#include "support/workbook_files.h"

#include <QFile>
#include <gtest/gtest.h>
#include <unzip.h>
#include <zip.h>

namespace lanxu::test {

void writeZip(const QString& path, const QList<ZipPart>& parts, const QStringList& stored)
{
    zipFile zf = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    // ASSERT_ macros return from this function on failure, which is why it returns void.
    ASSERT_NE(zf, nullptr) << path.toStdString();
    for (const ZipPart& part : parts) {
        const QByteArray name = part.name.toUtf8();
        // Parts named in stored are written uncompressed (method 0); the rest are deflated at the
        // best level, so one archive can mix both.
        const bool store = stored.contains(part.name);
        // The final 1 asks minizip for zip64 headers on each entry.
        ASSERT_EQ(zipOpenNewFileInZip64(zf, name.constData(), nullptr, nullptr, 0, nullptr, 0, nullptr, store ? 0 : Z_DEFLATED,
                                        store ? 0 : Z_BEST_COMPRESSION, 1),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zf, part.data.constData(), unsigned(part.data.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zf), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zf, nullptr), ZIP_OK);
}

// Returns an empty array when the archive cannot be opened or holds no part of that name; an empty
// part reads the same.
QByteArray zipPart(const QString& path, const QString& name)
{
    unzFile uf = unzOpen64(QFile::encodeName(path).constData());
    if (!uf)
        return {};
    QByteArray out;
    // The 1 makes the name match case-sensitive.
    if (unzLocateFile(uf, name.toUtf8().constData(), 1) == UNZ_OK && unzOpenCurrentFile(uf) == UNZ_OK) {
        char buffer[4096];
        int got = 0;
        // Reads 4 KiB at a time until unzReadCurrentFile returns 0 at the end or a negative error,
        // keeping the bytes read so far.
        while ((got = unzReadCurrentFile(uf, buffer, sizeof buffer)) > 0)
            out.append(buffer, got);
        unzCloseCurrentFile(uf);
    }
    unzClose(uf);
    return out;
}

QByteArray spreadsheetXml(const char* root, const QByteArray& body)
{
    // E.g. root "worksheet" gives an XML declaration, then <worksheet xmlns=...
    // xmlns:r=...>body</worksheet>.
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<") + root
        + " xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\""
          " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        + body + "</" + root + ">";
}

ZipPart plainStyles()
{
    // The single cell format points at font 0 and border 0, the only entries of their lists.
    return {QStringLiteral("xl/styles.xml"),
            spreadsheetXml("styleSheet", "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
                                         "<borders count=\"1\"><border/></borders>"
                                         "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" borderId=\"0\"/></cellXfs>")};
}

QList<ZipPart> workbookParts(const QByteArray& sheetBody, const QString& sheetName)
{
    const QByteArray rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\""
        " Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\""
        " Target=\"sharedStrings.xml\"/>"
        "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\""
        " Target=\"styles.xml\"/>"
        "</Relationships>";
    // r:id rId1 ties the single sheet to worksheets/sheet1.xml through the relationships part
    // above.
    const QByteArray book =
        spreadsheetXml("workbook", "<sheets><sheet name=\"" + sheetName.toUtf8() + "\" sheetId=\"1\" r:id=\"rId1\"/></sheets>");
    // The content types part is an empty Types element, with no defaults or overrides.
    return {
        {QStringLiteral("[Content_Types].xml"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
        {QStringLiteral("xl/workbook.xml"), book},
        {QStringLiteral("xl/_rels/workbook.xml.rels"), rels},
        {QStringLiteral("xl/worksheets/sheet1.xml"), spreadsheetXml("worksheet", sheetBody)},
    };
}

}  // namespace lanxu::test
