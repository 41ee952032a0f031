#pragma once

// How many times the connection to the desktop's sound server (PulseAudio, or PipeWire speaking its
// protocol) has been lost: a connection of our own, made with the first call, that tells when the
// server goes away (a restart of the desktop's sound service) and connects again once a server is
// back. A sound stream opened before a loss died with its server, though Qt keeps its player's
// output as if it lived; the player compares the count when it resumes. No server at all (another
// sound system): the count stays 0. Any thread; libpulse runs the connection on a thread of its own
// for the rest of the process.

namespace qm::SoundServerWatch {

int connectionsLost();

} // namespace qm::SoundServerWatch
