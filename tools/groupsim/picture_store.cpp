/*
 * Serves attachment files on the image host by matching "/kq/groups/<picture
 * number>/or/<id>/name/<name>" against each group's picture number, attachment id and stored path.
 * Segments are decoded from the raw path when it is present, so an encoded name can equal the
 * stored path.
 */
#include "groupsim/picture_store.h"

#include "groupsim/file_store.h"
#include "groupsim/html_page.h"

namespace brindle::groupsim {

namespace {

SimResponse noSuchPicture()
{
    return SimResponse::html(errorPage(404, "No such picture."), 404);
}

// Looks in folder 0 first, then in each attachment folder in order; the first attachment with this
// id wins.
const SimAttachment *findAttachment(const SimGroup &group, int id)
{
    if (const SimAttachment *a = group.attachment(0, id))
        return a;
    for (const SimAttachmentFolder &folder : group.attachmentFolders)
        if (const SimAttachment *a = group.attachment(folder.id, id))
            return a;
    return nullptr;
}

} // namespace

SimResponse PictureStore::handle(const SimRequest &request) const
{
    // kq / groups / <picture number> / or / <id> / name / <name>
    const std::vector<std::string> parts = decodedSegments(request.rawPath.empty() ? request.path : request.rawPath);
    if (parts.size() != 7 || parts[0] != "kq" || parts[1] != "groups" || parts[3] != "or" || parts[5] != "name")
        return noSuchPicture();
    for (const SimGroup &group : m_data.groups) {
        if (std::to_string(group.pictureNumber()) != parts[2])
            continue;
        // atoi gives 0 for a non-numeric id. A failed match moves on to any other group with the
        // same picture number.
        const SimAttachment *a = findAttachment(group, std::atoi(parts[4].c_str()));
        if (a && a->file.path == parts[6])
            return fileResponse(a->file, a->file.path);
    }
    return noSuchPicture();
}

} // namespace brindle::groupsim
