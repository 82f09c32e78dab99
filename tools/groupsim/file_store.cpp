/*
 * Builds file store addresses for a group's files and serves their bytes. A URL holds the host,
 * "/v1/", a per-group token, the group name and each percent-encoded name. handle splits a request
 * path back into decoded names, finds the group and file, and answers with the file's text or with
 * a generator that produces any byte range through fillFileBytes.
 */
#include "groupsim/file_store.h"

#include "common/service_hosts.h"
#include "groupsim/content_types.h"
#include "groupsim/data_generator.h"
#include "groupsim/html_page.h"

#include <QCryptographicHash>

#include <cstring>

namespace brindle::groupsim {

namespace {

// The token is the first 20 characters of the unpadded base64url SHA-1 of "store/" plus the group
// name, so a group's URLs stay the same across runs.
std::string token(const SimGroup &group)
{
    return QCryptographicHash::hash(QByteArray::fromStdString("store/" + group.name), QCryptographicHash::Sha1)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
        .left(20)
        .toStdString();
}

std::uint64_t blockWord(std::uint64_t seed, std::uint64_t block)
{
    // Each 8-byte block gets its own word from a generator seeded with the file seed mixed with
    // the block index, so no earlier block is needed.
    return SimRandom(seed ^ (block * 0xD6E8FEB86659FD93ULL)).next();
}

} // namespace

std::string encodedSegments(const std::vector<std::string> &names)
{
    std::string path;
    for (const std::string &name : names)
        path += "/" + urlEncode(name);
    return path;
}

std::vector<std::string> decodedSegments(const std::string &rawPath)
{
    SimFile split;
    split.path = rawPath;
    // SimFile::segments splits the raw path. Splitting before decoding keeps an encoded "/" inside
    // its name.
    std::vector<std::string> names = split.segments();
    for (std::string &name : names)
        name = QByteArray::fromPercentEncoding(QByteArray::fromStdString(name)).toStdString();
    return names;
}

std::string fileStoreUrl(const SimGroup &group, const SimFile &file)
{
    return "http://" + std::string(hosts::FILE_STORE_HOST) + "/v1/" + token(group) + "/" + group.name
        + encodedSegments(file.segments());
}

std::string fileStoreUrl(const SimGroup &group, const std::string &path)
{
    SimFile file;
    file.path = path;
    return fileStoreUrl(group, file);
}

std::string fileStoreAddress(const SimGroup &group, const SimFile &file)
{
    std::string path;
    for (const std::string &name : file.segments())
        path += "/" + name;
    return std::string(hosts::FILE_STORE_HOST) + "/v1/" + token(group) + "/" + group.name + path;
}

SimResponse fileResponse(const SimFile &file, const std::string &name)
{
    SimResponse r;
    r.contentType = contentTypeForName(name, "application/octet-stream");
    if (file.hasText) {
        r.body = file.text;
        return r;
    }
    const std::uint64_t seed = file.seed;
    r.generatedSize = file.generatedSize;
    // The lambda captures the seed by value, not the file, so it does not depend on the SimFile
    // living on.
    r.generator = [seed](std::uint64_t offset, char *out, std::size_t size) { fillFileBytes(seed, offset, out, size); };
    return r;
}

void fillFileBytes(std::uint64_t seed, std::uint64_t offset, char *out, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        // Worked case: offset 13, size 5 takes bytes 5–7 of block 1's word (take 3), then bytes
        // 0–1 of block 2's. Bytes come from the word's low end first, whatever the platform's byte
        // order.
        const std::uint64_t position = offset + done;
        const std::uint64_t word = blockWord(seed, position / 8);
        const unsigned shift = unsigned(position % 8);
        const std::size_t take = std::min<std::size_t>(8 - shift, size - done);
        for (std::size_t i = 0; i < take; ++i)
            out[done + i] = char((word >> (8 * (shift + i))) & 0xFF);
        done += take;
    }
}

SimResponse FileStore::handle(const SimRequest &request) const
{
    // /v1/<token>/<group>/<names...>
    const std::vector<std::string> parts = decodedSegments(request.rawPath.empty() ? request.path : request.rawPath);
    // Parts are "v1", the token, the group, then the file's names, so fewer than four names no
    // file. The group is looked up by parts[2].
    if (parts.size() < 4 || parts[0] != "v1")
        return SimResponse::html(errorPage(404, "No such file."), 404);
    const SimGroup *group = m_data.group(parts[2]);
    const SimFile *file = group ? group->file(std::vector<std::string>(parts.begin() + 3, parts.end())) : nullptr;
    if (!file)
        return SimResponse::html(errorPage(404, "No such file."), 404);
    // The last decoded name picks the content type.
    return fileResponse(*file, parts.back());
}

} // namespace brindle::groupsim
