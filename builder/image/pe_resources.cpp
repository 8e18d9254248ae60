// Format notes: a directory is 16 bytes (characteristics, time stamp, version, number of named
// entries, number of id entries) followed by 8-byte entries (name or id; offset with the high bit
// set for a subdirectory). Levels: type, name, language; a language entry points at a 16-byte
// data entry (RVA, size, code page, reserved). Offsets count from the section's start; the data
// entry alone holds an RVA.
#include "builder/image/pe_resources.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "builder/common/build_error.h"

namespace {

// The same high bit means a subdirectory in an entry's offset word and a name rather than an id in
// its key word.
const uint32_t kSubdirectory = 0x80000000;
const uint32_t kNamed = 0x80000000;
const size_t kDirectory = 16, kEntry = 8, kDataEntry = 16;

// Walks the tree recursively and carries the type and id chosen at the upper levels down, so each
// leaf becomes one Resource; it holds references to the section bytes and the name, so it must not
// outlive them.
class TreeReader {
public:
    TreeReader(const Bytes& section, uint32_t rva, const std::string& name) : s_(section), rva_(rva), name_(name) {}

    // Level 0 is the type directory, 1 the id directory and 2 the language directory; since
    // subdirectories are refused at level 2, the recursion is at most three calls deep even if an
    // offset points back at an ancestor.
    void read(uint32_t offset, int level, uint16_t type, uint16_t id, std::vector<Resource>& out) {
        if (level > 2 || offset + kDirectory > s_.size()) bad("its resource tree is malformed");
        unsigned named = get16(&s_[offset + 12]), ids = get16(&s_[offset + 14]);
        if (named) bad("its resources have names; only numbered ones are handled");
        if (offset + kDirectory + kEntry * size_t(ids) > s_.size()) bad("a resource directory lies outside .rsrc");
        for (unsigned i = 0; i < ids; ++i) {
            const uint8_t* entry = &s_[offset + kDirectory + kEntry * i];
            uint32_t key = get32(entry), target = get32(entry + 4);
            if (key & kNamed) bad("its resources have names; only numbered ones are handled");
            bool subdirectory = target & kSubdirectory;
            // Only levels 0 and 1 may hold subdirectories and only level 2 may hold data entries,
            // so every resource has exactly a type, an id and a language.
            if (subdirectory != (level < 2)) bad("its resource tree is not three levels deep");
            if (subdirectory) {
                // The key becomes the type at level 0 and the id at level 1; the value not chosen
                // at this level passes through unchanged.
                read(target & ~kSubdirectory, level + 1, level == 0 ? uint16_t(key) : type, level == 1 ? uint16_t(key) : id, out);
                continue;
            }
            if (target + kDataEntry > s_.size()) bad("a resource data entry lies outside .rsrc");
            uint32_t dataRva = get32(&s_[target]), size = get32(&s_[target + 4]);
            // The data entry holds an RVA, so it is turned into a section offset, with the checks
            // ordered so no subtraction wraps: rva_ 0x5000, dataRva 0x5100 and size 0x40 in a
            // 0x200-byte section give offset 0x100 and pass since 0x40 <= 0x100.
            if (dataRva < rva_ || dataRva - rva_ > s_.size() || size > s_.size() - (dataRva - rva_))
                bad("a resource's data lies outside .rsrc");
            Resource r;
            r.type = type;
            r.id = id;
            // At the language level the entry's key is the language.
            r.language = uint16_t(key);
            r.codePage = get32(&s_[target + 8]);
            r.data = Bytes(s_.begin() + (dataRva - rva_), s_.begin() + (dataRva - rva_ + size));
            out.push_back(std::move(r));
        }
    }

private:
    [[noreturn]] void bad(const std::string& why) { refuse(name_, "not a usable stub: " + why); }
    const Bytes& s_;
    uint32_t rva_;
    const std::string& name_;
};

// Zeroes a directory header and sets only its id-entry count, so the named count, time stamp and
// version stay zero.
void putDirectory(Bytes& out, size_t at, size_t entries) {
    std::fill(out.begin() + long(at), out.begin() + long(at + kDirectory), 0);
    put16(&out[at + 14], uint16_t(entries));
}

}  // namespace

std::vector<Resource> readResources(const Bytes& section, uint32_t sectionRva, const std::string& name) {
    std::vector<Resource> out;
    TreeReader(section, sectionRva, name).read(0, 0, 0, 0, out);
    return out;
}

// Sorting makes each id's language list, filled in index order, ascend by language, and puts data
// entries and data in the same (type, id, language) order as the tree's leaves; duplicates of one
// triple are kept as separate language entries.
Bytes writeResources(std::vector<Resource> resources, uint32_t sectionRva) {
    std::sort(resources.begin(), resources.end(), [](const Resource& a, const Resource& b) {
        return std::tie(a.type, a.id, a.language) < std::tie(b.type, b.id, b.language);
    });
    // type -> id -> indices into resources (one per language, in id order)
    std::map<uint16_t, std::map<uint16_t, std::vector<size_t>>> tree;
    for (size_t i = 0; i < resources.size(); ++i) tree[resources[i].type][resources[i].id].push_back(i);

    // Sizes first: every directory, then the data entries, then the data.
    size_t directories = kDirectory + kEntry * tree.size();
    for (const auto& [type, ids] : tree) {
        directories += kDirectory + kEntry * ids.size();
        for (const auto& [id, languages] : ids) directories += kDirectory + kEntry * languages.size();
    }
    size_t dataEntries = directories;
    size_t dataStart = dataEntries + kDataEntry * resources.size();
    Bytes out(dataStart, 0);

    // Directories are placed in preorder (root, a type directory, its id directories, the next
    // type), which fills exactly the space counted above.
    size_t next = 0;  // where the next directory goes
    size_t root = next;
    next += kDirectory + kEntry * tree.size();
    putDirectory(out, root, tree.size());
    size_t typeSlot = root + kDirectory;
    for (const auto& [type, ids] : tree) {
        size_t typeDir = next;
        next += kDirectory + kEntry * ids.size();
        putDirectory(out, typeDir, ids.size());
        put32(&out[typeSlot], type);
        // Offsets count from the section's start; the high bit marks the target as a subdirectory.
        put32(&out[typeSlot + 4], uint32_t(typeDir) | kSubdirectory);
        typeSlot += kEntry;
        size_t idSlot = typeDir + kDirectory;
        for (const auto& [id, languages] : ids) {
            size_t idDir = next;
            next += kDirectory + kEntry * languages.size();
            putDirectory(out, idDir, languages.size());
            put32(&out[idSlot], id);
            put32(&out[idSlot + 4], uint32_t(idDir) | kSubdirectory);
            idSlot += kEntry;
            size_t languageSlot = idDir + kDirectory;
            for (size_t index : languages) {
                size_t dataEntry = dataEntries + kDataEntry * index;
                put32(&out[languageSlot], resources[index].language);
                // A language entry points at its data entry without the high bit, which marks it
                // as a leaf.
                put32(&out[languageSlot + 4], uint32_t(dataEntry));
                languageSlot += kEntry;
            }
        }
    }
    for (size_t i = 0; i < resources.size(); ++i) {
        // Each resource's data starts on an 8-byte boundary and its data entry holds the section
        // RVA plus that offset: sectionRva 0x6000 with out.size() 0x6C rounded to 0x70 gives
        // 0x6070.
        out.resize(alignUp(out.size(), 8), 0);
        size_t dataEntry = dataEntries + kDataEntry * i;
        put32(&out[dataEntry], uint32_t(sectionRva + out.size()));
        put32(&out[dataEntry + 4], uint32_t(resources[i].data.size()));
        put32(&out[dataEntry + 8], resources[i].codePage);
        appendBytes(out, resources[i].data);
    }
    return out;
}
