// SPDX-License-Identifier: MIT
// Where the units and their flags come from: files named on the command
// line with the flags after "--", or a build's compile_commands.json.
#include "check.h"

#include <clang/Tooling/JSONCompilationDatabase.h>
#include <llvm/Support/FileSystem.h>
#include <llvm/Support/Path.h>

namespace {

std::string first_line(const std::string &text) {
    return text.substr(0, text.find('\n'));
}

bool all_exist(const std::vector<std::string> &files) {
    for (const std::string &file : files)
        if (!llvm::sys::fs::exists(file)) {
            say_error(file + ": no such file");
            return false;
        }
    return true;
}

std::string absolute(llvm::StringRef file) {
    llvm::SmallString<256> path(file);
    llvm::sys::fs::make_absolute(path);
    llvm::sys::path::remove_dots(path, true);
    return std::string(path.str());
}

int run_units(const t_options *o, const clang::tooling::CompilationDatabase &db,
              const std::vector<std::string> &files, const std::vector<std::string> &extra) {
    t_run run;
    run.options = o;
    run.reported = 0;
    run.unparsed = 0;
    check_units(db, files, extra, &run);
    return run_status(&run);
}

// The same flags for every unit, and each unit named in its command as the
// command line spelled it (the tool asks for it by its absolute path), so
// that diagnostics name it so too.
struct t_spelled_database : clang::tooling::CompilationDatabase {
    std::vector<std::string> files;
    std::vector<std::string> flags;
    std::string folder;

    std::vector<clang::tooling::CompileCommand>
    getCompileCommands(llvm::StringRef path) const override {
        for (const std::string &file : files)
            if (absolute(file) == path || file == path) {
                std::vector<std::string> command = {"clang-tool"};
                command.insert(command.end(), flags.begin(), flags.end());
                command.push_back(file);
                return {clang::tooling::CompileCommand(folder, file, command, "")};
            }
        return {};
    }
};

} // namespace

std::unique_ptr<clang::tooling::CompilationDatabase>
spelled_database(const std::vector<std::string> &files, const std::vector<std::string> &flags) {
    auto db = std::make_unique<t_spelled_database>();
    db->files = files;
    db->flags = flags;
    llvm::SmallString<256> here;
    llvm::sys::fs::current_path(here);
    db->folder = std::string(here.str());
    return db;
}

int check_files(const t_options *o) {
    if (!all_exist(o->files))
        return 2;
    return run_units(o, *spelled_database(o->files, o->flags), o->files, {});
}

// Every unit of the database when no file is named; a named one must be in
// it, and the flags after "--" are added to each unit's own.
int check_database(const t_options *o) {
    std::string where = o->build_dir + "/compile_commands.json";
    std::string error;
    std::unique_ptr<clang::tooling::CompilationDatabase> db =
        clang::tooling::JSONCompilationDatabase::loadFromFile(
            where, error, clang::tooling::JSONCommandLineSyntax::AutoDetect);
    if (!db) {
        say_error(where + ": " + first_line(error));
        return 2;
    }
    std::vector<std::string> files;
    for (const std::string &file : o->files) {
        if (!all_exist({file}))
            return 2;
        files.push_back(absolute(file));
        if (db->getCompileCommands(files.back()).empty()) {
            say_error(file + ": not in " + where);
            return 2;
        }
    }
    if (o->files.empty())
        files = db->getAllFiles();
    if (files.empty()) {
        say_error(where + ": lists no file");
        return 2;
    }
    return run_units(o, *db, files, o->flags);
}
