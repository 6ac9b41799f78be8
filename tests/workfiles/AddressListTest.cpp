#include "workfiles/AddressList.h"
#include "support/TempDir.h"
#include "workfiles/WebSettings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace veltrana {
namespace {

class AddressListTest : public test::TempDirTest {};

using Items = std::vector<std::string>;

TEST_F(AddressListTest, FirstRunStartsWithTheStartPageOnly) {
    AddressList list;
    list.reload("/opt/veltrana/myblank.htm");
    EXPECT_EQ(list.items(), Items{"/opt/veltrana/myblank.htm"});
    EXPECT_FALSE(exists("addresses.tmp"));
}

TEST_F(AddressListTest, GoAppendsAndSavesTheWholeList) {
    AddressList list;
    list.reload("/p/myblank.htm");
    ASSERT_TRUE(list.go("www.example.org"));
    ASSERT_TRUE(list.go("www.example.org")); // duplicates stay
    EXPECT_EQ(readFile("addresses.tmp"), "/p/myblank.htm\r\nwww.example.org\r\nwww.example.org\r\n");

    // The next activation re-reads the file and appends the start page once more; the
    // file collects it with the next Go only.
    list.reload("/p/myblank.htm");
    EXPECT_EQ(list.items(),
              (Items{"/p/myblank.htm", "www.example.org", "www.example.org", "/p/myblank.htm"}));
    EXPECT_EQ(readFile("addresses.tmp"), "/p/myblank.htm\r\nwww.example.org\r\nwww.example.org\r\n");
    ASSERT_TRUE(list.go("a.org"));
    EXPECT_EQ(readFile("addresses.tmp"),
              "/p/myblank.htm\r\nwww.example.org\r\nwww.example.org\r\n/p/myblank.htm\r\na.org\r\n");
}

TEST_F(AddressListTest, ReadsListsWithAnyLineBreak) {
    writeFile("addresses.tmp", "a.org\nb.org\r\nc.org");
    AddressList list;
    list.reload("s");
    EXPECT_EQ(list.items(), (Items{"a.org", "b.org", "c.org", "s"}));
}

TEST(QuickLinks, AreBareDistinctHostNames) {
    std::set<std::string> targets;
    for (const auto& link : web::kQuickLinks) {
        const std::string t = link.target;
        EXPECT_EQ(t.find("://"), std::string::npos) << t;
        EXPECT_NE(t.find('.'), std::string::npos) << t;
        targets.insert(t);
    }
    EXPECT_EQ(targets.size(), web::kQuickLinks.size());
    EXPECT_STREQ(web::kQuickLinks[1].caption, "RAMBLER");
    EXPECT_STREQ(web::kDefaultAddress, web::kQuickLinks[1].target);
    EXPECT_STREQ(web::kQuickLinks[6].target, web::kHomePage);
}

} // namespace
} // namespace veltrana
