#include "StatusBar.h"

#include "LockKeyWatcher.h"
#include "ResourceIds.h"
#include "Strings.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>
#include <iterator>

namespace {

struct Indicator
{
    int id;
    const char *text; // what the pane shows while the key is on
    const char *name; // what a screen reader calls it
};

const Indicator kIndicatorTexts[] = {
    { ID_INDICATOR_CAPS, Strings::IndicatorCaps, Strings::AccessibleCapsLock },
    { ID_INDICATOR_NUM, Strings::IndicatorNum, Strings::AccessibleNumLock },
    { ID_INDICATOR_SCRL, Strings::IndicatorScroll, Strings::AccessibleScrollLock },
};

// The lock key's pane of this id; null for any other pane.
const Indicator *indicator(int id)
{
    const auto found = std::find_if(std::cbegin(kIndicatorTexts), std::cend(kIndicatorTexts),
                                    [id](const Indicator &i) { return i.id == id; });
    return found == std::cend(kIndicatorTexts) ? nullptr : found;
}

QString indicatorText(int id)
{
    const Indicator *found = indicator(id);
    return found ? fixedText(found->text) : QString();
}

bool indicatorOn(int id, const LockKeyWatcher::State &state)
{
    switch (id) {
    case ID_INDICATOR_CAPS:
        return state.caps;
    case ID_INDICATOR_NUM:
        return state.num;
    case ID_INDICATOR_SCRL:
        return state.scroll;
    default:
        return false;
    }
}

} // namespace

StatusBar::StatusBar(QWidget *parent)
    : QStatusBar(parent)
    , m_pLockKeys(LockKeyWatcher::create(this))
{
    setSizeGripEnabled(true);
    setAccessibleName(fixedText(Strings::AccessibleStatusBar));
    connect(m_pLockKeys, &LockKeyWatcher::changed, this, &StatusBar::updateIndicators);
}

bool StatusBar::SetIndicators(const int *ids, int count)
{
    if (count <= 0)
        return false;
    qDeleteAll(m_panes);
    m_panes.clear();
    m_ids.clear();
    for (int i = 0; i < count; ++i) {
        auto *pane = new QLabel(this);
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        pane->setTextFormat(Qt::PlainText);
        const QString text = indicatorText(ids[i]);
        if (text.isEmpty()) {
            pane->setAccessibleName(fixedText(Strings::AccessibleStatusMessage));
            pane->setAccessibleDescription(fixedText(Strings::AccessibleStatusMessageDescription));
        } else {
            pane->setAccessibleDescription(fixedText(Strings::AccessibleLockDescription));
            pane->setAlignment(Qt::AlignCenter);
            pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(text) + 12);
        }
        // Permanent panes stay visible whatever temporary message the bar is given.
        addPermanentWidget(pane, ids[i] == ID_SEPARATOR ? 1 : 0);
        m_ids.append(ids[i]);
        m_panes.append(pane);
    }
    updateIndicators();
    return true;
}

int StatusBar::GetCount() const
{
    return int(m_panes.size());
}

int StatusBar::CommandToIndex(int id) const
{
    return int(m_ids.indexOf(id));
}

int StatusBar::GetItemID(int index) const
{
    return index >= 0 && index < m_ids.size() ? m_ids.at(index) : -1;
}

QString StatusBar::GetPaneText(int index) const
{
    return index >= 0 && index < m_panes.size() ? m_panes.at(index)->text() : QString();
}

bool StatusBar::SetPaneText(int index, const QString &text, bool update)
{
    return setPane(index, text, update);
}

bool StatusBar::setPane(int index, const QString &text, bool update)
{
    if (index < 0 || index >= m_panes.size())
        return false;
    QLabel *pane = m_panes.at(index);
    if (pane->text() != text) {
        pane->setText(text);
        if (update)
            pane->repaint();
    }
    return true;
}

void StatusBar::updateIndicators()
{
    const LockKeyWatcher::State state = m_pLockKeys->state();
    for (int i = 0; i < m_ids.size(); ++i) {
        const QString text = indicatorText(m_ids.at(i));
        if (text.isEmpty())
            continue;
        const bool on = state.known && indicatorOn(m_ids.at(i), state);
        setPane(i, on ? text : QString(), true);
        // The pane's text is the abbreviation, or nothing while the key is off.
        m_panes.at(i)->setAccessibleName(
            fixedText(on ? Strings::AccessibleLockOn : Strings::AccessibleLockOff)
                .arg(fixedText(indicator(m_ids.at(i))->name)));
    }
}
