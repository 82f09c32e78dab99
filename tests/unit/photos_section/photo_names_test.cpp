// How each generation names its photos in the archive and in the record, and where the
// path guard refuses what the cleaning tables let through.
#include "sections/photos/photo_names.h"
#include "sections/photos/photo_pictures.h"
#include "settings/store/archive_layout.h"

#include "unit/engine/qt_print.h"

#include <gtest/gtest.h>

using namespace brindle;

namespace {

const QString kRoot = "/archive";

// oldFormat swaps the order of group and section in the folder, as OldFormatPutsTheGroupFirst
// shows.
SafePath photoFolder(bool oldFormat = false)
{
    return archiveFolder(kRoot + "/", Section::Photos, "foo", oldFormat);
}

// The path below the group's photo folder, or "refused: <reason>".
QString below(const SafePath &path)
{
    if (!path.isValid())
        return "refused: " + path.error().section(": ", -1);
    return path.path().mid(photoFolder().path().size() + 1);
}

} // namespace

TEST(PhotoNames, CurrentPagesNameAfterThePictureOrTheListing)
{
    // Current pages take the name from the picture address when its last part has an extension,
    // and otherwise add ".jpg" to the listed name. For example, "pic1" with "Beach" or "Beach."
    // gives "Beach.jpg", and "?x=1" stays in the name as "%3Fx=1".
    const struct {
        QString picture;
        QString listed;
        QString album;
        QString path;
    } cases[] = {
        {"http://xa.yimg.com/kq/groups/1/1234567/name/pic1.jpg", "TempFileName.txt", "/", "pic1.jpg"},
        {"http://xa.yimg.com/kq/groups/1/1234567/name/pic1", "Beach", "/", "Beach.jpg"},
        {"http://xa.yimg.com/kq/groups/1/1234567/name/pic1", "Beach.", "/", "Beach.jpg"},
        {"http://xa.yimg.com/kq/groups/1/1234567/name/pic1", "x<y>?.jpg", "/", "x%3Cy%3E%3F.jpg"},
        {"http://xa.yimg.com/kq/groups/1/1234567/name/a.jpg?x=1", "t", "/", "a.jpg%3Fx=1"},
        {"http://xa.yimg.com/kq/groups/1/1234567/name/s.jpg", "t", "Trips/2005", "Trips/2005/s.jpg"},
        {"http://xa.yimg.com/kq/groups/1/1234567/name/s.jpg", "t", " A:B ", "A_B/s.jpg"},
        {"http://xa.yimg.com/kq/groups/1/1234567/name/s.jpg", "t", "Tom &amp; Jerry|x", "Tom & Jerry!x/s.jpg"},
        {"http://xa.yimg.com/kq/groups/1/1234567/name/p", "a%2Fb", "/", "a%2Fb.jpg"},
        {"http://xa.yimg.com/kq/groups/1/1234567/name/p", "../../up", "/", "____up.jpg"},
        // Names that would leave the folder, or are none.
        {"http://xa.yimg.com/kq/groups/1/1234567/name/s.jpg", "t", "..", "_/s.jpg"},
        {"http://xa.yimg.com/kq/groups/1/1234567/name/s.jpg", "t", "a/../../b", "a/_/_/b/s.jpg"},
        {"http://xa.yimg.com/kq/groups/1/1234567/name/s.jpg", "t", "/abs", "abs/s.jpg"},
        {"http://xa.yimg.com/kq/groups/1/1234567/name/s.jpg", "t", "./.", "s.jpg"},
        {"http://xa.yimg.com/kq/groups/1/1234567/name/..jpg", "t", "/", ".jpg"},
        {"http://xa.yimg.com/kq/groups/1/1234567/name/p", "Bell\aPhoto", "/", "refused: a control character in the name"},
    };
    for (const auto &c : cases) {
        const QString name = currentPhotoFileName(c.picture, c.listed);
        EXPECT_EQ(below(currentPhotoPath(photoFolder(), c.album, name)), c.path)
            << c.listed.toStdString() << " in " << c.album.toStdString();
    }
}

// Oldest pages turn each '/' and each ".." of the folder path into '_', so "a/../../b" gives
// "a_____b" with five underscores. %20 is decoded to a space while %3C and %22 stay as they are;
// in the file name ":" becomes "_" and "*" becomes "%2A". "%2F" decodes to '/' and is refused.
TEST(PhotoNames, OldestPagesJoinFolderLevelsIntoOneFolder)
{
    const struct {
        QString folderPath;
        QString file;
        QString path;
    } cases[] = {
        {"Trips/2005", "sunset.jpg", "Trips_2005/sunset.jpg"},
        {"", "sunset.jpg", "sunset.jpg"},
        {"My%20Trip", "Beach%20Day.jpg", "My Trip/Beach Day.jpg"},
        {"a%3Cb%22", "x:y*.jpg", "a%3Cb%22/x_y%2A.jpg"},
        {"..", "a..b.jpg", "_/a_b.jpg"},
        {"a/../../b", "s.jpg", "a_____b/s.jpg"},
        {"", "a%2Fb.jpg", "refused: a path separator in the name"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(below(oldestPhotoPath(photoFolder(), c.folderPath, c.file)), c.path) << c.folderPath.toStdString();
}

TEST(PhotoNames, SecondPagesAddThePicturesExtensionToTheListedName)
{
    // Second pages add the picture's extension to the listed name, even when the listed name
    // already ends with it. A blank listed name falls back to the picture's own name, and a
    // picture with no extension leaves "Sunset." as it is.
    const struct {
        QString listed;
        QString picture;
        QString album;
        QString path;
    } cases[] = {
        {"Sunset", "sunset.jpg", "Trip", "Trip/Sunset.jpg"},
        // "/" names the top listing: its photos lie in the group's photo folder itself.
        {"Sunset", "sunset.jpg", "/", "Sunset.jpg"},
        {"Sunset", "sunset.jpg", "a/b", "a_b/Sunset.jpg"},
        {"TempFileName.txt", "p123.jpg", "/", "TempFileName.txt.jpg"},
        {"a.jpg", "a.jpg", "/", "a.jpg.jpg"},
        {" ", "p123.jpg", "/", "p123.jpg"},
        {"Sunset.", "s", "Trips/2005", "Trips_2005/Sunset."},
        {"Sun..set", "s.png", "a%20b", "a b/Sun_set.png"},
        {"a%2Fb", "s.jpg", "/", "refused: a path separator in the name"},
        {"Bell\aPhoto", "s.jpg", "/", "refused: a control character in the name"},
    };
    for (const auto &c : cases) {
        const QString name = browsePhotoFileName(c.listed, c.picture);
        EXPECT_EQ(below(browsePhotoPath(photoFolder(), c.album, name)), c.path) << c.listed.toStdString();
    }
}

TEST(PhotoNames, OldFormatPutsTheGroupFirst)
{
    // With the old format the group folder comes before the Photos folder; the second check shows
    // the default order for comparison.
    const SafePath path = currentPhotoPath(photoFolder(true), "Trips", "s.jpg");
    EXPECT_EQ(path.path(), kRoot + "/foo/Photos/Trips/s.jpg");
    EXPECT_EQ(currentPhotoPath(photoFolder(), "Trips", "s.jpg").path(), kRoot + "/Photos/foo/Trips/s.jpg");
}

TEST(PhotoNames, RecordKeysDropTheExtensionOnce)
{
    // One extension is dropped ("a.jpg.jpg" gives "a.jpg"), along with everything up to the last
    // '\' or ':'.
    const struct {
        QString listed;
        QString key;
    } cases[] = {
        {"TempFileName.txt", "TempFileName"},
        {"Sunset", "Sunset"},
        {"a.jpg.jpg", "a.jpg"},
        {"C:\\pics\\b.gif", "b"},
        {"x:y.png", "y"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(recordName(c.listed), c.key) << c.listed.toStdString();
}

TEST(PhotoPictures, EachGenerationFindsItsPictureOrNothing)
{
    const QString id = "1234567";
    const QStringList currentImages = {"http://xa.yimg.com/i/yg/logo.gif",
                                       "http://xa.yimg.com/kq/groups/9/7654321/tn/other.jpg",
                                       "http://xa.yimg.com/kq/groups/9/1234567/name/sunset.jpg"};
    // The id is read from the address in the expected case too, since "PIC/" is upper-case here;
    // an address with no id after "pic" gives an empty id.
    EXPECT_EQ(currentPhotoId("http://groups.yahoo.com/group/foo/photos/album/7/PIC/1234567/view?x"), id);
    EXPECT_EQ(currentPhotoId("http://groups.yahoo.com/group/foo/photos/album/7/pic"), "");
    // Only the image whose address holds the id is chosen; when none does, the result is empty
    // rather than another image.
    EXPECT_EQ(currentPictureAddress(currentImages, id), currentImages[2]);
    EXPECT_EQ(currentPictureAddress(currentImages.mid(0, 2), id), "") << "no substitute for a missing picture";

    const QStringList oldest = {"http://xa.yimg.com/i/yg/logo.gif",
                                "http://f1.grp.yahoofs.com/groups/t/1/tn/other.jpg?bc=1",
                                "http://f1.grp.yahoofs.com/groups/t/2/sn/Sunset.JPG?bc=2"};
    // With a query in the address, the file name matches without regard to case, and the name
    // returned is the one in the address.
    EXPECT_EQ(oldestPicture(oldest, "sunset.jpg", false).address, oldest[2]);
    EXPECT_EQ(oldestPicture(oldest, "sunset.jpg", false).fileName, "Sunset.JPG");
    // The image carrying the "orig-" prefix matches only when the last argument is true.
    EXPECT_EQ(oldestPicture({"http://f1.grp.yahoofs.com/groups/t/2/or/orig-sunset.jpg?bc=3"}, "sunset.jpg", true).fileName,
              "sunset.jpg");
    EXPECT_EQ(oldestPicture({"http://f1.grp.yahoofs.com/groups/t/2/or/orig-sunset.jpg?bc=3"}, "sunset.jpg", false).fileName,
              "");
    EXPECT_EQ(oldestPicture({"http://example.org/pics/sunset.jpg"}, "sunset.jpg", false).fileName, "sunset.jpg");
    EXPECT_EQ(oldestPicture({"http://example.org/pics/Sunset.jpg"}, "sunset.jpg", false).fileName, "")
        << "without a query the name must match exactly";
    // Of the two links, the one with ".HIRES=T" in upper case is returned.
    EXPECT_EQ(highResolutionLink({"http://a/vwp?.dir=/&.hires=t&x", "http://a/vwp?.dir=/&.HIRES=T"}),
              "http://a/vwp?.dir=/&.HIRES=T");

    // Of the two links, the one with the extra "b=3" parameter is returned.
    EXPECT_EQ(fullSizeLink({"/group/foo/photos/view/1?m=f", "/group/foo/photos/view/1?b=3&m=f"}),
              "/group/foo/photos/view/1?b=3&m=f");
    const BrowsePicture picture = browsePicture({"http://xa.yimg.com/i/yg/logo.gif",
                                                 "http://f1.grp.yahoofs.com/groups/t/1/sn/sunset.jpg?bc=1"});
    EXPECT_EQ(picture.name, "sunset.jpg");
    // A picture address without a query yields no name, and an address that is not a picture
    // yields no address.
    EXPECT_EQ(browsePicture({"http://f1.grp.yahoofs.com/groups/t/1/sn/sunset.jpg"}).name, "") << "no query, no name";
    EXPECT_EQ(browsePicture({"http://xa.yimg.com/i/yg/logo.gif"}).address, "");
}
