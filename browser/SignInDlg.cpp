#include "SignInDlg.h"

#include "Strings.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr qsizetype kRealmChars = 60;

} // namespace

SignInDlg::SignInDlg(QWidget *parent, const QString &prompt, const QString &realm)
    : QDialog(parent)
    , m_editUser(new QLineEdit(this))
    , m_editPassword(new QLineEdit(this))
{
    setWindowTitle(fixedText(Strings::SignInTitle));
    setMinimumWidth(360);
    m_editUser->setObjectName(QStringLiteral("user"));
    m_editPassword->setObjectName(QStringLiteral("password"));
    m_editPassword->setEchoMode(QLineEdit::Password);
    m_editUser->setAccessibleName(fixedText(Strings::AccessibleSignInUser));
    m_editPassword->setAccessibleName(fixedText(Strings::AccessibleSignInPassword));
    setAccessibleName(fixedText(Strings::SignInTitle));
    setAccessibleDescription(fixedText(Strings::AccessibleSignInDescription));

    auto *layout = new QVBoxLayout(this);
    auto *who = new QLabel(prompt, this);
    who->setWordWrap(true);
    layout->addWidget(who);
    if (!realm.isEmpty()) {
        // The site's own words, which may be anything: quoted, and no longer than a line.
        const QString shortened =
            realm.size() > kRealmChars ? realm.left(kRealmChars - 1) + QChar(0x2026) : realm;
        auto *realmLabel = new QLabel(fixedText(Strings::SignInRealm).arg(shortened), this);
        realmLabel->setTextFormat(Qt::PlainText);
        realmLabel->setWordWrap(true);
        layout->addWidget(realmLabel);
    }
    auto *fields = new QFormLayout;
    fields->addRow(fixedText(Strings::SignInUser), m_editUser);
    fields->addRow(fixedText(Strings::SignInPassword), m_editPassword);
    layout->addLayout(fields);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok =
        buttons->addButton(fixedText(Strings::SignInButton), QDialogButtonBox::AcceptRole);
    buttons->addButton(fixedText(Strings::CancelButton), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    m_editUser->setFocus();
}

QString SignInDlg::user() const
{
    return m_editUser->text();
}

QString SignInDlg::password() const
{
    return m_editPassword->text();
}
