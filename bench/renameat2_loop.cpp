// Not a benchmark: the floor the whole-process timings of the rename are held against. It
// renames each path it is given with renameat2(RENAME_NOREPLACE) and nothing around it: the
// new name is the old one with its last number raised by STEP (photo_7.jpg, 10000 ->
// photo_10007.jpg), as `rename 's/(\d+)(\D*)$/($1+STEP).$2/e'` names it. The paths come as
// arguments, or NUL-separated on standard input when there are none.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The path with the last run of digits raised by step; empty when the path has no digit.
bool NumberRaised(const std::string& path, long step, std::string& raised)
{
    size_t end = path.size();
    while (end > 0 && !std::isdigit(static_cast<unsigned char>(path[end - 1])))
        --end;
    size_t start = end;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(path[start - 1])))
        --start;
    if (start == end)
        return false;
    const long number = std::strtol(path.substr(start, end - start).c_str(), nullptr, 10) + step;
    raised.assign(path, 0, start);
    raised += std::to_string(number);
    raised.append(path, end, std::string::npos);
    return true;
}

bool Rename(const std::string& path, long step, std::string& raised)
{
    if (!NumberRaised(path, step, raised)
        || syscall(SYS_renameat2, AT_FDCWD, path.c_str(), AT_FDCWD, raised.c_str(), 1 /* RENAME_NOREPLACE */) != 0) {
        std::perror(path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fputs("usage: renameat2_loop STEP [PATH...]  (without PATHs: NUL-separated on standard input)\n", stderr);
        return 2;
    }
    const long step = std::strtol(argv[1], nullptr, 10);
    bool allRenamed = true;
    std::string raised;
    if (argc > 2) {
        for (int i = 2; i < argc; ++i)
            allRenamed = Rename(argv[i], step, raised) && allRenamed;
        return allRenamed ? 0 : 1;
    }
    char* line = nullptr;
    size_t capacity = 0;
    ssize_t length = 0;
    while ((length = getdelim(&line, &capacity, '\0', stdin)) > 0) {
        const std::string path(line, line[length - 1] == '\0' ? size_t(length - 1) : size_t(length));
        allRenamed = Rename(path, step, raised) && allRenamed;
    }
    std::free(line);
    return allRenamed ? 0 : 1;
}
