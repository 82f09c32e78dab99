/*
 * Builds picture addresses for the image host and the file store, and serves generated picture
 * bytes for them. An address names a group by photoToken, then the photo id, a variant and the
 * file name. servePhotoPicture reverses that by recomputing every group's token, then looking up
 * the photo and the variant. A response holds no body, only a size and a generator that fills any
 * requested byte range from the photo's seed, so the same bytes come back on every request.
 */
#include "groupsim/photo_store.h"

#include "common/service_hosts.h"
#include "groupsim/content_types.h"
#include "groupsim/data_generator.h"
#include "groupsim/file_store.h"
#include "groupsim/html_page.h"
#include "groupsim/photo_lookup.h"
#include "groupsim/picture_images.h"

#include <QCryptographicHash>

#include <algorithm>
#include <vector>

namespace brindle::groupsim {

namespace {

// Cap on thumbnail size, so a 5000-byte photo gets a 2048-byte thumbnail and a 1000-byte one stays
// 1000.
constexpr std::uint64_t kThumbnailSize = 2048;

// First 12 hex digits of SHA-1 over "photos/" plus the group name; it depends only on the name, so
// groupOfToken can find the group again by recomputing it.
std::string photoToken(const SimGroup &group)
{
    return QCryptographicHash::hash(QByteArray::fromStdString("photos/" + group.name), QCryptographicHash::Sha1)
        .toHex()
        .left(12)
        .toStdString();
}

// First 8 hex digits of MD5 over the photo id, "/" and the variant name; it is written into file
// store addresses as "bc=" but never compared when serving.
std::string checkValue(const SimPhoto &photo, const std::string &variant)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(photo.id + "/" + variant), QCryptographicHash::Md5)
        .toHex()
        .left(8)
        .toStdString();
}

const char *variantName(PictureVariant variant)
{
    switch (variant) {
    case PictureVariant::Original: return "or";
    case PictureVariant::Shown: return "sn";
    case PictureVariant::Thumbnail: return "tn";
    }
    return "or";
}

// Unlike segmentsOf in the photo service, a trailing empty segment is kept, so "/groups/t/1/or/"
// gives five segments with an empty file name.
std::vector<std::string> pathSegments(const std::string &path)
{
    std::vector<std::string> segments;
    std::size_t start = 1;
    while (start <= path.size()) {
        const std::size_t end = path.find('/', start);
        segments.push_back(path.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return segments;
}

// Linear scan that hashes every group with photos; groups without photos never match, and if two
// tokens collide the first group wins.
const SimGroup *groupOfToken(const SimData &data, const std::string &token)
{
    for (const SimGroup &group : data.groups)
        if (!group.photos.empty() && photoToken(group) == token)
            return &group;
    return nullptr;
}

std::optional<PictureVariant> variantOf(const std::string &name)
{
    // "name" is what imageHostPictureUrl writes for a non-thumbnail picture, so it reads back as
    // the original.
    if (name == "or" || name == "name")
        return PictureVariant::Original;
    if (name == "sn")
        return PictureVariant::Shown;
    if (name == "tn")
        return PictureVariant::Thumbnail;
    return std::nullopt;
}

SimResponse pictureResponse(const SimPhoto &photo, PictureVariant variant)
{
    // Faults are answered before any bytes are produced: Missing gives 404, Forbidden 403.
    if (photo.fault == PhotoFault::Missing)
        return SimResponse::html(errorPage(404, "This photo is no longer available."), 404);
    if (photo.fault == PhotoFault::Forbidden)
        return SimResponse::html(errorPage(403, "You may not see this photo."), 403);
    SimResponse r;
    r.contentType = contentTypeForName(photo.file, "image/jpeg");
    r.generatedSize = photoPictureContent(photo, variant).size;
    // The lambda captures copies of the photo and the variant, so it does not refer to the
    // caller's SimPhoto after this returns.
    r.generator = [photo, variant](std::uint64_t offset, char *out, std::size_t size) {
        fillPictureBytes(photo, variant, offset, out, size);
    };
    return r;
}

} // namespace

PictureContent photoPictureContent(const SimPhoto &photo, PictureVariant variant)
{
    switch (variant) {
    case PictureVariant::Thumbnail:
        return {std::min(photo.size, kThumbnailSize), mixSeed(photo.seed, "thumbnail")};
    case PictureVariant::Shown:
        // With an original present, the shown picture is a third of the size plus one, with its
        // own seed (9000 gives 3001); otherwise it is the original itself.
        if (photo.original)
            return {photo.size / 3 + 1, mixSeed(photo.seed, "shown")};
        return {photo.size, photo.seed};
    case PictureVariant::Original:
        return {photo.size, photo.seed};
    }
    return {photo.size, photo.seed};
}

void fillPictureBytes(const SimPhoto &photo, PictureVariant variant, std::uint64_t offset, char *out, std::size_t size)
{
    // fillPictureImage runs after the seeded fill over the same range, so any bytes it writes
    // replace the seeded ones.
    fillFileBytes(photoPictureContent(photo, variant).seed, offset, out, size);
    fillPictureImage(photo.file, offset, out, size);
}

std::string imageHostPictureUrl(const SimGroup &group, const SimPhoto &photo, PictureVariant variant)
{
    // The image host knows only "tn" and "name", so Shown and Original share the "name" address.
    const char *kind = variant == PictureVariant::Thumbnail ? "tn" : "name";
    return "http://" + std::string(hosts::IMAGE_HOST) + "/kq/groups/" + photoToken(group) + "/" + photo.id + "/" + kind
        + "/" + urlEncode(photo.file);
}

std::string fileStorePictureUrl(const SimGroup &group, const SimPhoto &photo, PictureVariant variant)
{
    const std::string kind = variantName(variant);
    // In the oldest generation an original's file name gets "orig-"; serving never reads the file
    // name segment, so lookup is unaffected.
    const bool oldestOriginal = variant == PictureVariant::Original && group.photos.generation == PhotoGeneration::Oldest;
    const std::string name = (oldestOriginal ? "orig-" : "") + urlEncode(photo.file);
    return "http://" + std::string(hosts::FILE_STORE_HOST) + "/groups/" + photoToken(group) + "/" + photo.id + "/" + kind
        + "/" + name + "?bc=" + checkValue(photo, kind);
}

std::optional<SimResponse> servePhotoPicture(const SimData &data, const SimRequest &request)
{
    std::vector<std::string> segments = pathSegments(request.path);
    // Image host paths carry an extra leading "kq"; removing it leaves the same five segments as a
    // file store path.
    if (request.host == hosts::IMAGE_HOST && segments.size() == 6 && segments[0] == "kq")
        segments.erase(segments.begin());
    else if (request.host != hosts::FILE_STORE_HOST || segments.size() != 5)
        return std::nullopt;
    // groups / <token> / <photo id> / <variant> / <file>
    if (segments[0] != "groups")
        return std::nullopt;
    const SimGroup *group = groupOfToken(data, segments[1]);
    // Once the path has the right shape, an unknown token, photo or variant gives a 404 page
    // instead of nullopt.
    const SimPhoto *photo = group ? findPhoto(*group, segments[2]) : nullptr;
    const auto variant = variantOf(segments[3]);
    if (!photo || !variant)
        return SimResponse::html(errorPage(404, "No such picture."), 404);
    return pictureResponse(*photo, *variant);
}

} // namespace brindle::groupsim
