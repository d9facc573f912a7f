#pragma once

#include <QByteArray>
#include <QStringBuilder>

// Framing for the replies that tests write literally: the status line and header lines as
// given, then Content-Length for the body, the blank line and the body itself.
inline QByteArray
httpReply(const QByteArray &statusLine, const QByteArray &body,
          const QByteArray &headerLines = "Content-Type: application/soap+xml; charset=utf-8\r\n")
{
    return statusLine + "\r\n" + headerLines + "Content-Length: " + QByteArray::number(body.size())
        + "\r\n\r\n" + body;
}

// A status 200 reply carrying a SOAP 1.2 envelope whose Body holds the given elements, written
// with the prefix a .NET-style service uses.
inline QByteArray soap12Reply(const QByteArray &bodyContent)
{
    return httpReply("HTTP/1.1 200 OK",
                     "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                     "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" "
                     "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                     "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><soap:Body>"
                         + bodyContent + "</soap:Body></soap:Envelope>");
}

// The login response element around the given children, in the default namespace form.
inline QByteArray loginResponse(const QByteArray &children)
{
    return "<CheckUserRegisterCodeResponse xmlns=\"{F16595B6-DE49-44d9-94C6-1E63F3AC28E8}\">"
        + children + "</CheckUserRegisterCodeResponse>";
}

// A status 200 reply whose result element holds the given text.
inline QByteArray loginResultReply(const QByteArray &result)
{
    return soap12Reply(
        loginResponse("<CheckUserRegisterCodeResult>" + result + "</CheckUserRegisterCodeResult>"));
}
