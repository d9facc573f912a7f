#include "FindBar.h"

#include "Strings.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>

FindBar::FindBar(QWebEnginePage *page, QWidget *parent)
    : QFrame(parent)
    , m_pPage(page)
    , m_editText(new QLineEdit(this))
    , m_stMatches(new QLabel(this))
{
    setObjectName(QStringLiteral("findBar"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setAccessibleName(fixedText(Strings::AccessibleFindBar));
    m_editText->setObjectName(QStringLiteral("findText"));
    m_editText->setAccessibleName(fixedText(Strings::AccessibleFindText));
    m_editText->setAccessibleDescription(fixedText(Strings::AccessibleFindTextDescription));
    m_stMatches->setObjectName(QStringLiteral("findMatches"));
    m_stMatches->setAccessibleName(fixedText(Strings::AccessibleFindMatches));
    m_editText->setPlaceholderText(fixedText(Strings::FindPlaceholder));
    m_editText->setMinimumWidth(200);
    m_editText->installEventFilter(this);

    auto *previous = new QToolButton(this);
    previous->setText(fixedText(Strings::FindPrevious));
    previous->setAccessibleDescription(fixedText(Strings::AccessibleFindPreviousDescription));
    auto *next = new QToolButton(this);
    next->setText(fixedText(Strings::FindNext));
    next->setAccessibleDescription(fixedText(Strings::AccessibleFindNextDescription));
    auto *closeButton = new QToolButton(this);
    closeButton->setText(fixedText(Strings::CloseButton));
    closeButton->setAccessibleDescription(fixedText(Strings::AccessibleFindCloseDescription));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(m_editText);
    layout->addWidget(m_stMatches);
    layout->addWidget(previous);
    layout->addWidget(next);
    layout->addWidget(closeButton);

    connect(m_editText, &QLineEdit::textEdited, this, &FindBar::findNext);
    connect(previous, &QToolButton::clicked, this, &FindBar::findPrevious);
    connect(next, &QToolButton::clicked, this, &FindBar::findNext);
    connect(closeButton, &QToolButton::clicked, this, &FindBar::closeBar);
    connect(page, &QWebEnginePage::findTextFinished, this, &FindBar::showResult);
    hide();
}

void FindBar::open()
{
    adjustSize();
    show();
    raise();
    m_editText->setFocus();
    m_editText->selectAll();
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editText && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & Qt::ShiftModifier)
                findPrevious();
            else
                findNext();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            closeBar();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void FindBar::findNext()
{
    m_pPage->findText(m_editText->text());
}

void FindBar::findPrevious()
{
    m_pPage->findText(m_editText->text(), QWebEnginePage::FindBackward);
}

void FindBar::closeBar()
{
    m_pPage->findText(QString());
    m_stMatches->clear();
    hide();
    if (parentWidget())
        parentWidget()->setFocus();
}

void FindBar::showResult(const QWebEngineFindTextResult &result)
{
    if (m_editText->text().isEmpty())
        m_stMatches->clear();
    else if (result.numberOfMatches() == 0)
        m_stMatches->setText(fixedText(Strings::FindNoMatch));
    else
        m_stMatches->setText(fixedText(Strings::FindMatches)
                                 .arg(result.activeMatch())
                                 .arg(result.numberOfMatches()));
    adjustSize();
}
