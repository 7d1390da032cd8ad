/*
 * Turns the text sources under a folder's protocol and names subfolders into the two binary data
 * files, and turns either binary file back into source text. buildDataFiles checks the source
 * folder, reads each subfolder's .txt files in sorted path order and hands them to compileSources.
 * Only after that succeeds does it create the output folder and write PROTOCOL.PTC, then
 * SYSTEM.BIN. compileSources parses the name tables before the protocol descriptions, because
 * descriptions refer to tables by name, then checks every size limit and gathers all errors
 * instead of stopping at the first. dumpDataFile goes the other way and picks the decoder by the
 * file's header words.
 */
#include "data_compiler.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "graph_source.h"
#include "name_source.h"
#include "protocol_source.h"
#include "source_files.h"
#include "source_writer.h"

namespace netsift::data {

namespace fs = std::filesystem;

namespace {

bool readSources(const fs::path& folder, std::vector<SourceFile>& sources, Diagnostics& errors) {
    std::error_code problem;
    if (!fs::exists(folder, problem)) return true;  // no sources of this kind yet
    std::vector<fs::path> paths;
    for (const auto& item : fs::directory_iterator(folder, problem))
        if (item.path().extension() == ".txt") paths.push_back(item.path());
    if (problem) {
        errors.push_back({folder.string(), 0, "cannot be listed: " + problem.message()});
        return false;
    }
    std::sort(paths.begin(), paths.end());
    for (const auto& path : paths) {
        SourceFile source;
        // The first file that cannot be read stops the whole read. Its diagnostic is the one
        // readSourceFile added.
        if (!readSourceFile(path, source, errors)) return false;
        sources.push_back(std::move(source));
    }
    return true;
}

bool writeFile(const fs::path& path, const Bytes& bytes, Diagnostics& errors) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // The stream state is checked after close, so a write that fails only when flushed still
    // counts as a failure.
    if (!out) errors.push_back({path.string(), 0, "cannot be written"});
    return static_cast<bool>(out);
}

}  // namespace

bool compileSources(const std::vector<SourceFile>& protocolSources, const std::vector<SourceFile>& nameSources,
                    DataImages& images, Diagnostics& errors, const std::string& protocolPlace,
                    const std::string& namePlace) {
    // errors may already hold entries from the caller, so success depends only on whether this
    // call added any.
    const std::size_t errorsBefore = errors.size();
    const auto tables = parseNameSources(nameSources, errors);
    TableNumbers tableNumbers;
    for (const auto& table : tables)
        tableNumbers.emplace(table.name, table.extension ? kFirstExtensionTable + table.number : table.number);
    const auto descriptions = parseProtocolSources(protocolSources, tableNumbers, errors);

    std::size_t allTables = 0, extensionTables = 0;
    for (const auto& table : tables) {
        // Each table is encoded here only to measure it. Directory tables and extension tables add
        // to separate totals, because each total is checked against a different store.
        const std::size_t bytes = encodeNameTable(table).size();
        if (bytes > kNameTableLimit)
            errors.push_back({table.file, table.line, (table.extension ? "extension table " : "table ") +
                                                          std::to_string(table.number) + " takes " +
                                                          std::to_string(bytes) + " bytes, above 65535"});
        (table.extension ? extensionTables : allTables) += bytes;
    }
    if (allTables > kNameStore)
        errors.push_back({namePlace, 0, "the tables take " + std::to_string(allTables) +
                                            " bytes together, above the 100000 bytes the library holds"});
    if (extensionTables > names::kStoreBytes)
        errors.push_back({namePlace, 0, "the extension tables take " + std::to_string(extensionTables) +
                                            " bytes together, above the " + std::to_string(names::kStoreBytes) +
                                            " bytes of their store"});
    // These stores are measured by the size they take once loaded, not by their size in the file.
    if (const std::size_t bytes = descriptionStoreBytes(descriptions); bytes > kDescriptionStore)
        errors.push_back({protocolPlace, 0, "the descriptions take " + std::to_string(bytes) +
                                                " bytes once loaded, above the 100000 bytes the library holds"});
    if (const std::size_t bytes = graphStoreBytes(descriptions.graph); bytes > graph::kStoreBytes)
        errors.push_back({protocolPlace, 0, "the parse graph takes " + std::to_string(bytes) +
                                                " bytes once loaded, above the " + std::to_string(graph::kStoreBytes) +
                                                " bytes the library holds"});
    std::string problem;
    // The protocol file is encoded even after earlier errors, so its own problem is reported with
    // theirs.
    if (!encodeProtocolFile(descriptions, images.protocolFile, problem)) errors.push_back({protocolPlace, 0, problem});
    if (errors.size() != errorsBefore) return false;
    // The name file is built only when no error was added, so images.nameFile stays untouched
    // after a failure.
    images.nameFile = encodeNameFile(tables);
    return true;
}

bool buildDataFiles(const fs::path& sourceDir, const fs::path& outputDir, Diagnostics& errors) {
    std::error_code problem;
    if (!fs::is_directory(sourceDir, problem)) {
        errors.push_back({sourceDir.string(), 0, "is not a folder"});
        return false;
    }
    std::vector<SourceFile> protocolSources, nameSources;
    // The names folder is read only if the protocol folder was read without error.
    if (!readSources(sourceDir / "protocol", protocolSources, errors) || !readSources(sourceDir / "names", nameSources, errors))
        return false;
    DataImages images;
    if (!compileSources(protocolSources, nameSources, images, errors, (sourceDir / "protocol").string(),
                        (sourceDir / "names").string()))
        return false;
    // The output folder is created only after the compile has succeeded, so a failed build leaves
    // no output folder behind.
    fs::create_directories(outputDir, problem);
    if (problem) {
        errors.push_back({outputDir.string(), 0, "cannot be created: " + problem.message()});
        return false;
    }
    // If PROTOCOL.PTC cannot be written, SYSTEM.BIN is not tried. If SYSTEM.BIN fails, the
    // PROTOCOL.PTC already written stays.
    return writeFile(outputDir / "PROTOCOL.PTC", images.protocolFile, errors) &&
           writeFile(outputDir / "SYSTEM.BIN", images.nameFile, errors);
}

bool dumpDataFile(std::span<const uint8_t> file, std::string& source, std::string& error) {
    switch (dataFileKind(file)) {
    case DataFileKind::protocol: {
        ProtocolDescriptions descriptions;
        if (!decodeProtocolFile(file, descriptions, error)) return false;
        source = protocolSourceText(descriptions);
        return true;
    }
    case DataFileKind::names: {
        std::vector<NameTableSource> tables;
        if (!decodeNameFile(file, tables, error)) return false;
        // The dump opens with a comment line, so the joined table sources still read as source
        // text.
        source = "# Name tables, one after another: each table line starts a source file of its own.\n";
        for (const auto& table : tables) source += "\n" + nameTableSourceText(table);
        return true;
    }
    // An unknown file drops out of the switch to the shared error below.
    case DataFileKind::unknown:
        break;
    }
    error = "is neither a PROTOCOL.PTC nor a SYSTEM.BIN file (its header words match neither)";
    return false;
}

}  // namespace netsift::data
