#ifndef TEXTENCODING_H
#define TEXTENCODING_H

#include <QByteArray>
#include <QString>
#include <QVector>

// Text as a file in one of the Unicode encodings would hold it, with or without its byte
// order mark; written out by hand, so that the decoder under test checks against no codec.
enum class unicodeForm { utf8, utf16le, utf16be, utf32le, utf32be };

inline QByteArray byteOrderMark(unicodeForm form)
{
    switch (form) {
    case unicodeForm::utf8:
        return QByteArray("\xef\xbb\xbf");
    case unicodeForm::utf16le:
        return QByteArray("\xff\xfe");
    case unicodeForm::utf16be:
        return QByteArray("\xfe\xff");
    case unicodeForm::utf32le:
        return QByteArray("\xff\xfe\0\0", 4);
    case unicodeForm::utf32be:
        return QByteArray("\0\0\xfe\xff", 4);
    }
    return QByteArray();
}

inline QByteArray encoded(const QString &text, unicodeForm form)
{
    if (form == unicodeForm::utf8)
        return text.toUtf8();
    QByteArray bytes;
    const auto put = [&bytes](quint32 unit, int size, bool little) {
        for (int i = 0; i < size; ++i) {
            const int shift = 8 * (little ? i : size - 1 - i);
            bytes += char((unit >> shift) & 0xff);
        }
    };
    const bool little = form == unicodeForm::utf16le || form == unicodeForm::utf32le;
    if (form == unicodeForm::utf16le || form == unicodeForm::utf16be) {
        for (const QChar c : text)
            put(c.unicode(), 2, little);
    } else {
        for (const uint codePoint : text.toUcs4())
            put(codePoint, 4, little);
    }
    return bytes;
}

inline QByteArray withMark(const QString &text, unicodeForm form)
{
    return byteOrderMark(form) + encoded(text, form);
}

#endif
