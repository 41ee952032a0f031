/*
 * Holds what the main window shows and tells its bindings about changes through one shared signal.
 * Each setter ignores an unchanged value, which keeps two-way bindings from looping.
 */
#include "App/MainWindowModel.h"

namespace qm {

void MainWindowModel::setShowStorage(bool on)
{
    if (m_showStorage == on)
        return;
    m_showStorage = on;
    // Cleared before the signal, so listeners never see the new view together with the old
    // missing-path notice.
    m_missing.clear();
    Q_EMIT changed();
}

void MainWindowModel::setShowDuplicates(bool on)
{
    if (m_showDuplicates == on)
        return;
    m_showDuplicates = on;
    m_missing.clear();
    Q_EMIT changed();
}

void MainWindowModel::setLocation(const QString& location)
{
    if (m_location == location)
        return;
    m_location = location;
    m_missing.clear();
    Q_EMIT changed();
}

void MainWindowModel::setSelectedPath(const QString& path)
{
    if (m_selected == path)
        return;
    m_selected = path;
    m_missing.clear();
    Q_EMIT changed();
}

void MainWindowModel::setMissingPath(const QString& path)
{
    if (m_missing == path)
        return;
    m_missing = path;
    Q_EMIT changed();
}

void MainWindowModel::setFoldersNotice(const QString& text, const QString& hint)
{
    if (m_foldersNotice == text && m_foldersHint == hint)
        return;
    // Both texts change before the single signal, so a notice is not shown with another's hint.
    m_foldersNotice = text;
    m_foldersHint = hint;
    Q_EMIT changed();
}

QString MainWindowModel::pane() const
{
    // The two flags are independent; when both are on, duplicates wins.
    if (m_showDuplicates)
        return QStringLiteral("duplicates");
    if (m_showStorage)
        return QStringLiteral("storage");
    return QStringLiteral("folder");
}

} // namespace qm

#include "moc_MainWindowModel.cpp"
