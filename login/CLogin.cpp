#include "CLogin.h"

#include "ResourceIds.h"
#include "Strings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CLogin::CLogin(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8(Strings::ProductName));
    auto *welcome = new QLabel(QString::fromUtf8(Strings::PromptWelcome), this);
    auto *login = new QPushButton(QString::fromUtf8(Strings::LoginButton), this);
    login->setObjectName(QStringLiteral("IDC_LOGIN"));
    login->setDefault(true);
    auto *quit = new QPushButton(QString::fromUtf8(Strings::QuitButton), this);
    quit->setObjectName(QStringLiteral("IDC_QUIT"));
    connect(login, &QPushButton::clicked, this, &CLogin::OnLogin);
    connect(quit, &QPushButton::clicked, this, &CLogin::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(login);
    buttons->addWidget(quit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(welcome);
    layout->addLayout(buttons);
}

void CLogin::reject()
{
    done(IDCANCEL);
}

void CLogin::OnLogin()
{
    done(IDOK);
}
