#pragma once

// Opening a user's file for our own reading (thumbnails, media facts, tempo, duplicate hashing)
// without moving its access time: under the usual "relatime" mount every such read would mark the
// file as used today, and the last-used dates the dashboard shows would all become today. The
// kernel honours O_NOATIME only for files the caller owns (or with CAP_FOWNER); elsewhere the file
// is opened normally. Any thread.

#include <QByteArray>

namespace qm {

namespace QuietOpen {
// open(2) of `name` with `flags` plus O_NOATIME where the kernel allows it; -1 and errno on failure.
int open(const QByteArray& name, int flags);
} // namespace QuietOpen

} // namespace qm
