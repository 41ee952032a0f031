// quillmoor-thumbnailer: renders thumbnails for Quillmoor in a process of its own, so that a decoder
// crash or hang on a hostile file never reaches the window. Requests arrive on standard input and
// pictures leave on standard output (see ProcessThumbnailRenderer.h); it ends when its input closes
// or its parent goes away. It runs ten niceness steps below the program and with a
// bounded address space.
#include "Core/Thumbnails/ProcessThumbnailRenderer.h"
#include "Platform/BackgroundWork.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() == 1)
        return 0; // the parent is already gone
    qm::BackgroundWork::lowerThisProcessBelowParent();
#if !defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer maps terabytes of shadow address space at start, so a sanitizer build goes
    // without the bound (it would fail every allocation).
    const rlimit memory{rlim_t(3) << 30, rlim_t(3) << 30};
    ::setrlimit(RLIMIT_AS, &memory);
#endif
    std::signal(SIGPIPE, SIG_IGN);
    // A whole thumbnail fits the pipe, so the helper never waits for the window to read it.
    ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 1 << 20);
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    QCoreApplication app(argc, argv);
    return qm::ProcessThumbnailRenderer::serve(stdin, stdout);
}
