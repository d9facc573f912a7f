#include "CQuorvelDoc.h"

CQuorvelDoc::CQuorvelDoc(QObject *parent)
    : Document(parent)
{
}

void CQuorvelDoc::Serialize(QIODevice &, bool) { }

void CQuorvelDoc::SetTitle(const QString &)
{
    Document::SetTitle(QString());
}
