#pragma once

#include "Document.h"

// The document of the browser window: it holds no data, and its title is always empty, so the
// frame's caption is the separator and the base title alone.
class CQuorvelDoc : public Document
{
    Q_OBJECT

public:
    explicit CQuorvelDoc(QObject *parent = nullptr);

    // Stores nothing and loads nothing.
    void Serialize(QIODevice &file, bool storing) override;
    // Whatever title is given, the document's becomes the empty one.
    void SetTitle(const QString &title) override;
};
