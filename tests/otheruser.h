#ifndef OTHERUSER_H
#define OTHERUSER_H

#include <QFile>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

// A user a test acts as in a child process: permissions do not bind root, which the tests run as.
struct account
{
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
};

// "nobody" in its own group and in `groups`.
inline account nobodyUser(std::vector<gid_t> groups = {})
{
    const passwd *p = getpwnam("nobody");
    return {p ? p->pw_uid : 65534, p ? p->pw_gid : 65534, std::move(groups)};
}

// Runs `work` in a child process as `user` and answers its exit code (100 and the signal when a
// signal ended it, -1 when no child ran).
inline int runAs(const account &user, const std::function<int()> &work)
{
    const pid_t pid = fork();
    if (pid == 0) {
        // Only the work runs here; the child leaves without the test framework's clean-up.
        if (setgroups(user.groups.size(), user.groups.data()) != 0 || setgid(user.gid) != 0 ||
            setuid(user.uid) != 0)
            _exit(10);
        _exit(work());
    }
    if (pid < 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// Whether `folder` takes no new file from this process; a case of such a folder proves nothing
// without it.
inline bool refusesNewFile(const QString &folder)
{
    const int fd =
        ::open(QFile::encodeName(folder + "/probe").constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    const bool refused = fd == -1 && errno == EACCES;
    if (fd != -1)
        ::close(fd);
    return refused;
}

#endif
