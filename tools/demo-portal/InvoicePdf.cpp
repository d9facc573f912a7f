#include "InvoicePdf.h"

#include <QList>

namespace {

// Text in the font's UCS-2 big-endian encoding, as a PDF hex string.
QByteArray hexText(const QString &text)
{
    QByteArray codes;
    for (const QChar c : text) {
        codes += static_cast<char>(c.unicode() >> 8);
        codes += static_cast<char>(c.unicode() & 0xff);
    }
    return '<' + codes.toHex().toUpper() + '>';
}

} // namespace

QByteArray invoicePdf(const QString &title, const QStringList &lines)
{
    QByteArray content = "BT /F1 20 Tf 72 770 Td " + hexText(title) + " Tj ET\n";
    int y = 730;
    for (const QString &line : lines) {
        content += "BT /F1 12 Tf 72 " + QByteArray::number(y) + " Td " + hexText(line) + " Tj ET\n";
        y -= 22;
    }

    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> >> "
        "/Contents 4 0 R >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content
            + "endstream",
        "<< /Type /Font /Subtype /Type0 /BaseFont /STSong-Light /Encoding /UniGB-UCS2-H "
        "/DescendantFonts [6 0 R] >>",
        // Chinese characters a full em wide, the font's Latin ones (CIDs 1 to 95) half.
        "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /STSong-Light "
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (GB1) /Supplement 2 >> /FontDescriptor 7 0 R "
        "/DW 1000 /W [1 95 500] >>",
        "<< /Type /FontDescriptor /FontName /STSong-Light /Flags 6 /FontBBox [-25 -254 1000 880] "
        "/ItalicAngle 0 /Ascent 880 /Descent -120 /CapHeight 880 /StemV 93 >>",
    };

    // The header's second line marks the file as binary for tools that guess.
    QByteArray pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1)
        + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}
