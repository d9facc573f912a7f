#pragma once

#include <QDialog>

class QLineEdit;

// The sign-in asked for by a site or a proxy: names who asks and the realm, takes a user name
// (focused first) and a password; Enter accepts. The texts stay in the dialog's fields and are
// read by its caller alone.
class SignInDlg : public QDialog
{
    Q_OBJECT

public:
    // prompt names who asks ("网站 ... 要求您登录。"); realm may be empty.
    SignInDlg(QWidget *parent, const QString &prompt, const QString &realm);

    QString user() const;
    QString password() const;

private:
    QLineEdit *m_editUser;
    QLineEdit *m_editPassword;
};
