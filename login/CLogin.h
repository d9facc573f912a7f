#pragma once

#include <QDialog>

// The login dialog as start-up needs it, until the full dialog takes its place: the login
// button ends it with IDOK; the quit button, Escape and closing the window end it with IDCANCEL.
class CLogin : public QDialog
{
    Q_OBJECT

public:
    explicit CLogin(QWidget *parent = nullptr);

    // The application's 500-byte portal address buffer.
    char *m_pszPortalUrl = nullptr;

public slots:
    void reject() override;

private slots:
    void OnLogin();
};
