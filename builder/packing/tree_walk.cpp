// Format notes: symbolic links are followed the way zip follows them, but only while they stay
// inside the input they were found in: a link that leads out would pack files the user never
// chose, and one that leads to a folder above it would never end. Both are refused rather than
// skipped, so that nothing is silently missing from the result.
#include "builder/packing/tree_walk.h"

#include <algorithm>
#include <map>

#include "builder/common/build_error.h"
#include "builder/zip_input/entry_name.h"
#include "builder/packing/file_status.h"
#include "format/zip_format.h"

namespace fs = std::filesystem;

namespace {

// Compares path components, not characters: with root /a/b, /a/b/c is inside but /a/bc is not,
// since 'b' and 'bc' are different components. Both paths come from fs::canonical, so '..' and
// links are already resolved.
bool isInside(const fs::path& root, const fs::path& candidate) {
    auto r = root.begin(), c = candidate.begin();
    for (; r != root.end(); ++r, ++c)
        if (c == candidate.end() || *r != *c) return false;
    return true;
}

class Walker {
public:
    explicit Walker(std::vector<SourceEntry>& out) : out_(out) {}

    // Adds one command-line input. A file becomes a single entry named after it. A folder is
    // walked with its own name as the prefix, or with no prefix when given in the form DIR/. root_
    // and stack_ are reset for each folder input, so a link is judged against the input it was
    // found in.
    void walkInput(const std::string& given) {
        fs::path path(given);
        FileStatus status = fileStatus(path, true);
        if (status.kind == FileKind::Missing) refuse(given, "no such file or folder");
        std::error_code ec;
        std::string prefix;  // the name of the input itself, "" for "DIR/." (contents at the top)
        if (path.filename() != ".") {
            fs::path absolute = fs::absolute(path, ec).lexically_normal();  // "docs/" and "a/.." end in '/'
            // Example: a path ending in /docs/ normalizes to one whose filename is empty, so its
            // parent, ending in /docs, gives the prefix 'docs'.
            if (!absolute.has_filename()) absolute = absolute.parent_path();
            prefix = absolute.filename().u8string();
        }
        if (status.kind == FileKind::Regular) {
            if (prefix.empty()) refuse(given, "a file needs a name");
            addFile(prefix, path, status);
            return;
        }
        if (status.kind != FileKind::Folder) refuse(given, std::string(describeKind(status.kind)) + "; only files and folders can be packed");
        root_ = fs::canonical(path, ec);
        if (ec) refuse(given, "cannot resolve the folder: " + ec.message());
        rootName_ = given;
        stack_.assign(1, root_);
        bool empty = walkFolder(path, prefix.empty() ? "" : prefix + "/");
        // A folder that holds entries is implied by their names; it gets an entry of its own only
        // when it is empty, so that it is still created.
        if (empty && !prefix.empty()) addFolder(prefix + "/", path, status);
    }

private:
    // Adds the folder's contents; true when it holds nothing at all.
    bool walkFolder(const fs::path& folder, const std::string& prefix) {
        std::error_code ec;
        std::vector<fs::path> children;
        // All children are read before any is handled, so the iterator's error is checked once,
        // and their count decides whether the folder is empty.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) children.push_back(it->path());
        if (ec) refuse(displayPath(folder), "cannot read the folder: " + ec.message());
        for (const fs::path& child : children) {
            std::string name = prefix + child.filename().u8string();
            FileStatus status = fileStatus(child, false);
            // A link is replaced by the status of its target, after the target is checked to lie
            // inside the input's root.
            if (status.kind == FileKind::Link) status = followLink(child);
            if (status.kind == FileKind::Regular) {
                addFile(name, child, status);
            } else if (status.kind == FileKind::Folder) {
                // Resolving the folder and comparing it with the chain of folders being walked
                // catches a link back to one of them before the walk recurses without end.
                fs::path real = fs::canonical(child, ec);
                if (std::find(stack_.begin(), stack_.end(), real) != stack_.end())
                    refuse(displayPath(child), "symbolic link leads back to a folder that holds it (a circle)");
                stack_.push_back(real);
                if (walkFolder(child, name + "/")) addFolder(name + "/", child, status);
                stack_.pop_back();
            } else {
                refuse(displayPath(child), std::string(describeKind(status.kind)) + "; only files and folders can be packed");
            }
        }
        // Example: a folder whose only child is an empty folder returns false here; the inner
        // folder got its own entry, so the outer one needs none.
        return children.empty();
    }

    FileStatus followLink(const fs::path& link) {
        std::error_code ec;
        fs::path target = fs::canonical(link, ec);
        if (ec) refuse(displayPath(link), "symbolic link that leads nowhere");
        if (!isInside(root_, target))
            refuse(displayPath(link), "symbolic link leads outside " + rootName_ + " (to " + displayPath(target) + ")");
        return fileStatus(link, true);
    }

    void addFile(const std::string& name, const fs::path& path, const FileStatus& status) {
        add(name, path, status, false);
    }
    void addFolder(const std::string& name, const fs::path& path, const FileStatus& status) { add(name, path, status, true); }

    void add(const std::string& name, const fs::path& path, const FileStatus& status, bool folder) {
        std::string problem = packedNameProblem(name);
        // The second check runs only when the first finds nothing; either problem text is refused
        // with the file's path.
        if (problem.empty()) problem = entryNameProblem(name, needsUtf8Flag(name) ? uint16_t(FLAG_UTF8_NAME) : uint16_t(0));
        if (!problem.empty()) refuse(displayPath(path), problem);
        SourceEntry e;
        e.name = name;
        e.path = path;
        e.folder = folder;
        e.size = folder ? 0 : status.size;
        e.mtime = status.mtime;
        out_.push_back(std::move(e));
    }

    std::vector<SourceEntry>& out_;
    fs::path root_;
    std::string rootName_;
    std::vector<fs::path> stack_;  // the folders being walked, resolved: a link to one is a circle
};

// Folds only ASCII letters; other bytes of UTF-8 names are compared as they are.
std::string foldCase(const std::string& name) {
    std::string out = name;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

}  // namespace

// Byte order, except that a '/' wins at the first difference: 'a/b' sorts before 'a.txt' even
// though '.' is below '/' as a byte, so a folder's contents follow right after its name. When one
// name is a prefix of the other, the shorter comes first.
bool entryNameLess(const std::string& a, const std::string& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    if (i == a.size() || i == b.size()) return a.size() < b.size();
    // '/' ends a component: it sorts before every other byte.
    if (a[i] == '/') return true;
    if (b[i] == '/') return false;
    return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
}

std::vector<SourceEntry> walkInputs(const std::vector<std::string>& inputs) {
    std::vector<SourceEntry> entries;
    Walker walker(entries);
    for (const std::string& input : inputs) walker.walkInput(input);
    // Only the first input is named in the message, though every input was walked.
    if (entries.empty()) refuse(inputs.front(), "nothing to pack (no files and no folders)");
    // stable_sort keeps the walk order for names that compare equal, so the check below reports
    // duplicates in a fixed order.
    std::stable_sort(entries.begin(), entries.end(), [](const SourceEntry& a, const SourceEntry& b) { return entryNameLess(a.name, b.name); });
    std::map<std::string, const SourceEntry*> seen;  // by name without regard to case
    for (const SourceEntry& e : entries) {
        // A folder's trailing '/' is dropped first, so a folder 'Docs/' and a file 'docs' also
        // collide.
        std::string key = foldCase(e.folder ? e.name.substr(0, e.name.size() - 1) : e.name);
        auto [it, fresh] = seen.emplace(key, &e);
        // it->second is the entry that sorted first; the message tells an exact repeat apart from
        // a difference in case only.
        if (!fresh)
            refuse(displayPath(e.path), it->second->name == e.name
                                            ? "its name '" + e.name + "' is given twice (also by " + displayPath(it->second->path) + ")"
                                            : "its name '" + e.name + "' differs only in case from " + displayPath(it->second->path) +
                                                  " (one would overwrite the other on Windows)");
    }
    return entries;
}
