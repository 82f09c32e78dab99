/*
 * Checks htmlToPlainText: entity decoding, line breaks from br and paragraphs, dropping of head,
 * style and script content, and tolerance of unclosed tags. Also checks that it works on a thread
 * other than the main one.
 */
#include "platform/htmltext/html_text.h"

#include <gtest/gtest.h>

#include <thread>

using brindle::htmlToPlainText;

TEST(HtmlText, BodyTextWithEntitiesAndLineBreaks)
{
    const struct {
        const char *html;
        const char *text;
    } cases[] = {
        {"plain", "plain"},
        {"A &amp; B &lt;c&gt; &quot;d&quot; &#233;&eacute;", "A & B <c> \"d\" \xC3\xA9\xC3\xA9"},
        {"one<br>two<BR/>three", "one\ntwo\nthree"},
        {"<p>first</p><p>second</p>", "first\nsecond"},
        {"a&nbsp;b", "a b"},
        {"<html><head><title>T</title><style>p{}</style></head><body><b>bold</b> <i>it</i></body></html>",
         "bold it"},
        {"<script>var x = 1;</script>shown", "shown"},
        {"unclosed <b>tag <i>here", "unclosed tag here"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(htmlToPlainText(QString::fromUtf8(c.html)), QString::fromUtf8(c.text)) << c.html;
}

TEST(HtmlText, WorksInAWorkerThread)
{
    QString text;
    // A plain std::thread runs no Qt event loop, yet the conversion must give the same result
    // there.
    std::thread worker([&] { text = htmlToPlainText(QStringLiteral("x<br>y")); });
    worker.join();
    EXPECT_EQ(text, QStringLiteral("x\ny"));
}
