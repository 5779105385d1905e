#pragma once
// Workbooks written part by part, so that a test can build the file another program would
// write (or a damaged or hostile one), and the reading of one part of a written workbook.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace lanxu::test {

struct ZipPart {
    QString name;
    QByteArray data;
};

// Writes a zip of the parts, each deflated at the highest level but those named in 'stored',
// which are stored as they are. Fails the test on an error.
void writeZip(const QString& path, const QList<ZipPart>& parts, const QStringList& stored = {});
// The bytes of one part of a zip; empty when there is no such part.
QByteArray zipPart(const QString& path, const QString& name);

// The parts of a workbook with one sheet of that name whose XML holds 'sheetBody' inside its
// <worksheet> element (e.g. "<sheetData>...</sheetData>"); without shared strings and styles.
QList<ZipPart> workbookParts(const QByteArray& sheetBody, const QString& sheetName = QStringLiteral("Sheet1"));
// The styles part of a plain workbook: one font, one cell format ("xl/styles.xml").
ZipPart plainStyles();
// A part's XML: the declaration and 'root' around 'body' in the spreadsheet namespace.
QByteArray spreadsheetXml(const char* root, const QByteArray& body);

}  // namespace lanxu::test
