#include "Platform/ProcessStarter.h"

#include "Platform/NativePath.h"

#include <QStandardPaths>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace qm {

namespace {

// QProcess hands the program, its arguments and its working directory to the system through Qt's
// encoding, which turns a byte that is not UTF-8 into U+FFFD: a terminal opened on "d\xff" would
// start in "d\xef\xbf\xbd", a folder of another name. So the program is started here, with the
// bytes NativePath gives. Everything the child needs is made before the fork: between fork and
// exec only calls that are safe in a copy of a threaded process are made.
class SystemStarter final : public ProcessStarter {
public:
    bool startDetached(const QString& program, const QStringList& arguments,
                       const QString& workingDirectory) override
    {
        std::vector<QByteArray> words;
        // A bare name is looked up on PATH here, as the search must not run after the fork.
        words.push_back(NativePath::encode(program.contains(QLatin1Char('/')) ? program
                                                                               : QStandardPaths::findExecutable(program)));
        for (const QString& argument : arguments)
            words.push_back(NativePath::encode(argument));
        const QByteArray folder = NativePath::encode(workingDirectory);
        if (words.front().isEmpty() || folder.contains('\0'))
            return false;
        std::vector<char*> argv;
        for (QByteArray& word : words) {
            if (word.contains('\0'))
                return false;
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);

        // The grandchild reports a failed chdir or exec through this pipe; a successful exec
        // closes it without a word.
        int report[2];
        if (::pipe2(report, O_CLOEXEC) != 0)
            return false;
        const pid_t child = ::fork();
        if (child < 0) {
            ::close(report[0]);
            ::close(report[1]);
            return false;
        }
        if (child == 0) {
            ::close(report[0]);
            // A session of its own and a second fork: the program outlives this one and is
            // never this one's child to wait for.
            ::setsid();
            const pid_t grandchild = ::fork();
            if (grandchild != 0)
                ::_exit(grandchild < 0 ? 1 : 0);
            int error = 0;
            if (!folder.isEmpty() && ::chdir(folder.constData()) != 0) {
                error = errno;
            } else {
                const int null = ::open("/dev/null", O_RDONLY);
                if (null >= 0 && null != STDIN_FILENO) {
                    ::dup2(null, STDIN_FILENO);
                    ::close(null);
                }
                sigset_t none;
                ::sigemptyset(&none);
                ::sigprocmask(SIG_SETMASK, &none, nullptr);
                ::signal(SIGPIPE, SIG_DFL);
                ::execv(argv[0], argv.data());
                error = errno;
            }
            while (::write(report[1], &error, sizeof error) < 0 && errno == EINTR) {
            }
            ::_exit(127);
        }
        ::close(report[1]);
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        int error = 0;
        ssize_t got;
        while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
        }
        ::close(report[0]);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == 0;
    }
};

} // namespace

ProcessStarter& ProcessStarter::system()
{
    static SystemStarter starter;
    return starter;
}

} // namespace qm
