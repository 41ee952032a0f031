/*
 * Builds the wording of the Trash and conflict questions from translated pieces and the inserted
 * names, counts and sizes. The caller first turns the window's state into a Place and the total
 * into an optional size, then asks for the prompt and the message separately. No state is kept
 * here between calls.
 */
#include "RootPrompts.h"

#include "Core/Format/ByteFormat.h"
#include "Core/Format/CountText.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace qm {

namespace {
QString rootPromptsText(const char* text) { return QCoreApplication::translate("RootPrompts", text); }

// QFileInfo gives an empty file name for a path that ends in a slash, so trailing slashes go
// first: "/a/b/" gives "b". The root "/" keeps its one slash and is returned as it is.
QString lastComponent(const QString& path)
{
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    const QString name = QFileInfo(p).fileName();
    return name.isEmpty() ? p : name;
}
} // namespace

QString RootPrompts::trashPrompt(const QStringList& paths)
{
    if (paths.size() == 1)
        return rootPromptsText("Move “") + lastComponent(paths.first()) + rootPromptsText("” to the Trash?");
    // An empty list lands here too, with a count of 0, so the prompt can be asked for while
    // nothing is pending.
    return countText(paths.size(), rootPromptsText("Move %n item to the Trash?"), rootPromptsText("Move %n items to the Trash?"));
}

QString RootPrompts::trashMessageBody(Place place)
{
    switch (place) {
    case Place::collection:
        return rootPromptsText("They go to the Trash, where you can restore them. This takes them off this computer, not out "
                  "of the collection — “Remove from Collection” does that.");
    case Place::favorites:
        return rootPromptsText("They go to the Trash, where you can restore them. This takes them off this computer, not out "
                  "of Favorites — the heart on the row does that.");
    case Place::folder:
        break;
    }
    return rootPromptsText("They go to the Trash, where you can restore them. Nothing is deleted outright.");
}

QString RootPrompts::trashMessage(std::optional<qint64> bytes, Place place)
{
    const QString body = trashMessageBody(place);
    if (!bytes)
        return body;
    return rootPromptsText("These add up to ") + ByteFormat::string(*bytes) + QStringLiteral(". ") + body;
}

RootPrompts::Place RootPrompts::placeOf(bool collectionActive, bool favoritesView)
{
    if (collectionActive)
        return Place::collection;
    return favoritesView ? Place::favorites : Place::folder;
}

std::optional<qint64> RootPrompts::largeMoveBytes(qint64 total, int thresholdMiB)
{
    // Multiplied in 64 bits, since 2048 MiB would already overflow a 32-bit int. A threshold of
    // 100 gives 104,857,600 bytes, and a total of exactly that counts as large.
    if (total >= qint64(thresholdMiB) * 1048576)
        return total;
    return std::nullopt;
}

QString RootPrompts::conflictPrompt(const QStringList& conflicts)
{
    if (conflicts.isEmpty())
        return {};
    if (conflicts.size() == 1)
        return rootPromptsText("“") + lastComponent(conflicts.first()) + rootPromptsText("” already exists.");
    return countText(conflicts.size(), rootPromptsText("%n item already exists."), rootPromptsText("%n items already exist."));
}

QString RootPrompts::conflictMessage(const QStringList& conflicts, const QString& container)
{
    if (conflicts.isEmpty())
        return {};
    return rootPromptsText("Merge adds the archive’s contents to what is in ") + lastComponent(container)
        + rootPromptsText(", keeping both where names clash. Keep Both extracts beside it under a free name. Replace moves "
             "what is there to the Trash first.");
}

} // namespace qm
