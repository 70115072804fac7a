/*
 * Numbers, copies, lists and removes sample files and bank folders on disk through
 * std::filesystem. An import picks a free name with UniqueFolder or UniqueFile and hands each file
 * to CopyNew, which checks the name again, because another program may take it in between. Text
 * that becomes a folder name passes IsPlainName before it is joined to a path. The functions share
 * no state; failures come back as false, an empty result or an error code, and the import and
 * removal functions also log file-system errors.
 */
#include "jucebrenviklib/src/model/Samples/SampleFiles.h"

#include <algorithm>
#include <cctype>
#include <random>

#include "basictools/log/CLog.h"

namespace Brenvik::JuceBrenvikLib::SampleFiles
{

namespace fs = std::filesystem;

namespace
{

// symlink_status looks at the entry itself, so a link whose target is gone still occupies its
// name.
bool PathTaken(const fs::path& path)
{
    // A path that cannot be looked at counts as taken.
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found;
}

// Enough for any folder; a path that stays taken ends the search.
constexpr int kMaxUniqueNumber = 100000;

} // namespace

bool IsPlainName(const std::string& name)
{
    // Only the exact names "." and ".." are refused, so "..a" passes. The NUL test matters because
    // a C path would end there and name another entry than the string does.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool IsBelow(const fs::path& path, const fs::path& folder)
{
    // weakly_canonical resolves links in the part that exists and tidies the rest by text, so a
    // file yet to be created can be tested. Both sides go through it, otherwise a link in only one
    // of them would spoil the comparison.
    std::error_code error;
    const fs::path inner = fs::weakly_canonical(path, error);
    if (error)
        return false;
    const fs::path outer = fs::weakly_canonical(folder, error);
    if (error)
        return false;
    auto o = outer.begin();
    auto i = inner.begin();
    // Whole elements are compared, not characters: "/t/UserX" shares a text prefix with "/t/User"
    // but differs in its third element. For "/t/User/Bank" the loop ends with i on "Bank".
    for (; o != outer.end(); ++o, ++i)
    {
        // A trailing separator gives an empty last element.
        if (o->empty() && std::next(o) == outer.end())
            break;
        if (i == inner.end() || *i != *o)
            return false;
    }
    // Something must be left after the folder's own elements. The folder itself leaves nothing, or
    // one empty element when it is written with a trailing separator, and neither counts as below.
    return i != inner.end() && !i->empty();
}

std::string FolderName(const fs::path& folder)
{
    // "/a/Drums/." becomes "/a/Drums/", which has no filename, so the parent step gives "/a/Drums"
    // and the name "Drums". The root "/" yields an empty name, which ImportFolder then refuses
    // through IsPlainName.
    fs::path path = folder.lexically_normal();
    if (!path.has_filename() && path.has_parent_path() && path != path.root_path())
        path = path.parent_path();
    return path.filename().string();
}

fs::path UniqueFolder(const fs::path& path)
{
    // The number is appended to the text of the whole path, so path must not end in a separator. A
    // dot in a folder name is not an extension here: "Kit.v2" becomes "Kit.v2(1)".
    fs::path candidate = path;
    for (int number = 1; PathTaken(candidate) && number <= kMaxUniqueNumber; ++number)
        candidate = fs::path(path.string() + "(" + std::to_string(number) + ")");
    return candidate;
}

fs::path UniqueFile(const fs::path& path)
{
    fs::path candidate = path;
    // Only the last extension is split off: "a.b.wav" becomes "a.b(1).wav". Each candidate is
    // built from the original stem, so numbers do not pile up.
    const std::string stem = path.stem().string();
    const std::string extension = path.extension().string();
    for (int number = 1; PathTaken(candidate) && number <= kMaxUniqueNumber; ++number)
        candidate = path.parent_path() / (stem + "(" + std::to_string(number) + ")" + extension);
    return candidate;
}

bool CopyNew(const fs::path& source, const fs::path& target, std::error_code& error)
{
    error.clear();
    if (PathTaken(target))
    {
        error = std::make_error_code(std::errc::file_exists);
        return false;
    }
    std::random_device seed;
    // The temporary file sits beside the target because neither a hard link nor a plain rename can
    // cross file systems. The random suffix keeps two copies to the same target apart.
    const fs::path temporary =
        target.parent_path() / ("." + target.filename().string() + ".part-" + std::to_string(seed()));
    if (!fs::copy_file(source, temporary, fs::copy_options::none, error))
    {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return false;
    }
    // A hard link publishes the whole file and refuses an existing name.
    fs::create_hard_link(temporary, target, error);
    // file_exists is kept as the result: the name was taken after the first check. Other errors
    // lead to the rename, which needs its own check because a rename replaces an existing file.
    if (error && error != std::errc::file_exists)
    {
        // Folders without hard links: a rename after a last check.
        error.clear();
        if (PathTaken(target))
            error = std::make_error_code(std::errc::file_exists);
        else
            fs::rename(temporary, target, error);
    }
    // After a link this drops the second name of the same file, after a rename there is nothing
    // left to drop, and after a failure it cleans up. A separate error code keeps the real result
    // in error.
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return !error;
}

std::string LowerCaseBytes(std::string text)
{
    // tolower is undefined for negative values other than EOF, and a plain char above 127 may be
    // negative, hence the cast.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool HasExtension(const std::string& path, const std::vector<std::string>& extensions)
{
    // The entries of extensions must be lower case and include the dot: "KICK.WAV" is looked up as
    // ".wav".
    const std::string extension = LowerCaseBytes(fs::path(path).extension().string());
    return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

std::vector<std::string> ListFiles(const std::string& folder,
                                   const std::function<bool(const std::string&)>& accepts)
{
    std::vector<std::string> paths;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        // A separate code for each entry, so that one unreadable file is skipped instead of ending
        // the loop, which stops on error.
        std::error_code status;
        if (fs::is_regular_file(it->path(), status) && accepts(it->path().string()))
            paths.push_back(it->path().string());
    }
    // Directory order is unspecified. The sort is by bytes, so "B.wav" comes before "a.wav".
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::string ImportFolder(const fs::path& folder, const fs::path& parent,
                         const std::function<bool(const std::string&)>& accepts)
{
    std::error_code error;
    std::string bank = FolderName(folder);
    if (!fs::is_directory(folder, error) || !IsPlainName(bank))
    {
        BRENVIK_LOG("sample", kLogError, folder.string(), " is not a valid folder path.");
        return {};
    }
    const fs::path target = UniqueFolder(parent / bank);
    fs::create_directories(target, error);
    if (error)
    {
        BRENVIK_LOG("sample", kLogError, "Cannot create directory ", target.string(), ": ", error.message());
        return {};
    }
    // Only the top level is copied; sub-folders are not regular files. A file that fails is logged
    // and the rest go on, so the returned name can belong to a bank that lacks some files.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        std::error_code status;
        if (!fs::is_regular_file(it->path(), status) || !accepts(it->path().string()))
            continue;
        const fs::path copy = target / it->path().filename();
        std::error_code copyError;
        if (!CopyNew(it->path(), copy, copyError))
            BRENVIK_LOG("sample", kLogError, "Cannot copy ", it->path().string(), " to ", copy.string(), ": ",
                        copyError.message());
    }
    return target.filename().string();
}

fs::path ImportFile(const fs::path& source, const fs::path& category, const std::string& bank)
{
    const std::string name = source.stem().string() + source.extension().string();
    // The bank may come from a slot's text: it must stay one folder.
    if (!IsPlainName(bank) || !IsPlainName(name))
    {
        BRENVIK_LOG("sample", kLogError, "Cannot copy file ", source.string(), " into the bank \"", bank,
                    "\".");
        return {};
    }
    const fs::path folder = category / bank;
    std::error_code error;
    // When the folder cannot be made, control still goes on: CopyNew then fails, logs the file and
    // leads to the empty result.
    if (!fs::is_directory(folder, error))
    {
        fs::create_directories(folder, error);
        if (error)
            BRENVIK_LOG("sample", kLogError, "Cannot create directory ", folder.string(), ": ",
                        error.message());
    }
    const fs::path target = UniqueFile(folder / name);
    if (!CopyNew(source, target, error))
    {
        BRENVIK_LOG("sample", kLogError, "Cannot copy file ", source.string(), " to ", target.string(), ": ",
                    error.message());
        return {};
    }
    return target;
}

void ForEachDropped(const std::string& paths, const std::function<void(const std::string&)>& onFolder,
                    const std::function<void(const std::string&, bool)>& onFile)
{
    std::string rest = paths;
    for (;;)
    {
        // For "a;b" the first round takes "a" and keeps "b"; the second finds no separator and is
        // the last. The flag marks the end of the list, not the last file: in "a.wav;" the final
        // entry is empty and a.wav gets false.
        const size_t separator = rest.find(';');
        const std::string entry = rest.substr(0, separator);
        std::error_code error;
        if (fs::is_directory(entry, error))
            onFolder(entry);
        else if (fs::is_regular_file(entry, error))
            onFile(entry, separator == std::string::npos);
        if (separator == std::string::npos)
            break;
        rest = rest.substr(separator + 1);
    }
}

bool RemoveBank(const fs::path& category, const std::string& bank)
{
    // No name may reach the category or beyond.
    if (!IsPlainName(bank))
    {
        BRENVIK_LOG("sample", kLogError, "Refused to delete the bank \"", bank, "\": not a bank name.");
        return false;
    }
    // An empty bank would make this the category itself and ".." its parent, which is why the name
    // check has to come first.
    const fs::path folder = category / bank;
    std::error_code error;
    if (fs::symlink_status(folder, error).type() == fs::file_type::not_found)
        return false;
    // Links are removed, never followed.
    fs::remove_all(folder, error);
    if (error)
    {
        BRENVIK_LOG("sample", kLogError, "Cannot delete ", folder.string(), "/: ", error.message());
        return false;
    }
    return true;
}

bool RemoveSample(const std::string& path, const std::function<bool(const fs::path&)>& allowed,
                  const char* refusal, SampleRemoval removal)
{
    if (path.empty())
        return false;
    std::error_code error;
    const fs::file_type type = fs::symlink_status(path, error).type();
    // The type is that of the entry itself, so a link to a folder counts as a link and is removed
    // even with kFilesOnly. A missing path has none of the accepted types and ends here without a
    // log line.
    const bool folder = type == fs::file_type::directory && removal == SampleRemoval::kFilesAndFolders;
    if (type != fs::file_type::regular && type != fs::file_type::symlink && !folder)
        return false;
    if (!allowed(path))
    {
        BRENVIK_LOG("sample", kLogError, "Refused to delete ", path, ": ", refusal, ".");
        return false;
    }
    if (folder)
    {
        // remove_all removes a link inside, never what it leads to.
        if (fs::remove_all(path, error) == 0 || error)
        {
            if (error)
                BRENVIK_LOG("sample", kLogError, "Cannot delete ", path, ": ", error.message());
            return false;
        }
        return true;
    }
    if (!fs::remove(path, error) || error)
    {
        if (error)
            BRENVIK_LOG("sample", kLogError, "Cannot delete ", path, ": ", error.message());
        return false;
    }
    return true;
}

} // namespace Brenvik::JuceBrenvikLib::SampleFiles
