// The archive's offline index: message lists, threads and the search box.
// Runs from file:// pages without a server: data comes from .js files that call
// BrindleArchive.messages() and BrindleArchive.texts(); every text from the archive
// reaches the page as text (textContent), never as markup.
"use strict";

var BrindleArchive = (function () {
    var PAGE_SIZE = 100;
    var groups = {};   // folder -> {group, chunk, rows}
    var texts = {};    // folder -> {number: body}
    var waiting = {};  // script address -> [callbacks]

    // Row fields, as messages.js writes them.
    var NUMBER = 0, DATE = 1, SENDER = 2, SUBJECT = 3, THREAD = 4, PARENT = 5, DEPTH = 6, FILE = 7, PROBLEM = 8;

    function element(tag, text, className) {
        var e = document.createElement(tag);
        if (text !== undefined && text !== null) e.textContent = String(text);
        if (className) e.className = className;
        return e;
    }

    function link(href, text) {
        var a = element("a", text);
        a.href = href;
        return a;
    }

    function encodePath(path) {
        return path.split("/").map(encodeURIComponent).join("/");
    }

    // Loads a data script once; callback runs when it has run (or failed to load).
    function loadScript(src, callback) {
        if (waiting[src] === true) { callback(); return; }
        if (waiting[src]) { waiting[src].push(callback); return; }
        waiting[src] = [callback];
        var script = document.createElement("script");
        script.src = src;
        script.onload = script.onerror = function () {
            var callbacks = waiting[src];
            waiting[src] = true;
            callbacks.forEach(function (f) { f(); });
        };
        document.head.appendChild(script);
    }

    function hashValues() {
        var values = {};
        location.hash.replace(/^#/, "").split("&").forEach(function (pair) {
            var at = pair.indexOf("=");
            if (at > 0) values[decodeURIComponent(pair.slice(0, at))] = decodeURIComponent(pair.slice(at + 1));
        });
        return values;
    }

    function matches(row, words) {
        var text = (row[SUBJECT] + " " + row[SENDER]).toLowerCase();
        return words.every(function (w) { return text.indexOf(w) >= 0; });
    }

    function wordsOf(query) {
        return query.toLowerCase().split(/\s+/).filter(function (w) { return w.length > 0; });
    }

    function threadSizes(rows) {
        var sizes = {};
        rows.forEach(function (r) { sizes[r[THREAD]] = (sizes[r[THREAD]] || 0) + 1; });
        return sizes;
    }

    function threadHref(prefix, row) {
        return prefix + "thread.html#t=" + row[THREAD] + "&m=" + row[NUMBER];
    }

    function subjectText(row) {
        return row[PROBLEM] ? "(unreadable: " + row[PROBLEM] + ")" : (row[SUBJECT] || "(no subject)");
    }

    // ---- the group page: message list and thread list ----

    function messageTable(rows, sizes, archiveRoot) {
        var table = element("table");
        var head = element("tr");
        [["#", "number"], ["Date"], ["Sender"], ["Subject"], ["Thread", "number"], ["File"]].forEach(function (c) {
            head.appendChild(element("th", c[0], c[1]));
        });
        table.appendChild(head);
        rows.forEach(function (r) {
            var tr = element("tr");
            tr.appendChild(element("td", r[NUMBER], "number"));
            tr.appendChild(element("td", r[DATE], "date"));
            tr.appendChild(element("td", r[SENDER]));
            var subject = element("td");
            subject.appendChild(r[PROBLEM] ? element("span", subjectText(r), "problem") : link(threadHref("", r), subjectText(r)));
            tr.appendChild(subject);
            tr.appendChild(element("td", sizes[r[THREAD]], "number"));
            var file = element("td");
            file.appendChild(link(archiveRoot + encodePath(r[FILE]), r[FILE].split("/").pop()));
            tr.appendChild(file);
            table.appendChild(tr);
        });
        return table;
    }

    function pager(page, pages, onPage) {
        var nav = element("div", null, "pager");
        if (pages <= 1) return nav;
        var previous = element("button", "Previous");
        previous.disabled = page === 0;
        previous.onclick = function () { onPage(page - 1); };
        var next = element("button", "Next");
        next.disabled = page >= pages - 1;
        next.onclick = function () { onPage(page + 1); };
        nav.appendChild(previous);
        nav.appendChild(element("span", "Page " + (page + 1) + " of " + pages));
        nav.appendChild(next);
        return nav;
    }

    function showMessages(data, archiveRoot) {
        var list = document.getElementById("message-list");
        var filter = document.getElementById("message-filter");
        var count = document.getElementById("message-count");
        var sizes = threadSizes(data.rows);
        var page = 0;
        function render() {
            var words = wordsOf(filter.value);
            var shown = words.length ? data.rows.filter(function (r) { return matches(r, words); }) : data.rows;
            var pages = Math.max(1, Math.ceil(shown.length / PAGE_SIZE));
            page = Math.min(page, pages - 1);
            count.textContent = words.length ? shown.length + " of " + data.rows.length + " messages shown, filtered by subject or sender"
                                             : data.rows.length + " messages";
            list.textContent = "";
            list.appendChild(messageTable(shown.slice(page * PAGE_SIZE, (page + 1) * PAGE_SIZE), sizes, archiveRoot));
            list.appendChild(pager(page, pages, function (p) { page = p; render(); }));
        }
        filter.addEventListener("input", function () { page = 0; render(); });
        render();
    }

    function showThreads(data) {
        var list = document.getElementById("thread-list");
        var threads = {}, order = [];
        data.rows.forEach(function (r) {
            var t = threads[r[THREAD]];
            if (!t) { t = threads[r[THREAD]] = {first: r, last: r, count: 0}; order.push(r[THREAD]); }
            t.count += 1;
            t.last = r;
        });
        var table = element("table");
        var head = element("tr");
        [["Subject"], ["Messages", "number"], ["Started"], ["Last"]].forEach(function (c) { head.appendChild(element("th", c[0], c[1])); });
        table.appendChild(head);
        order.forEach(function (id) {
            var t = threads[id], tr = element("tr"), subject = element("td");
            subject.appendChild(link(threadHref("", t.first), subjectText(t.first)));
            tr.appendChild(subject);
            tr.appendChild(element("td", t.count, "number"));
            tr.appendChild(element("td", t.first[DATE], "date"));
            tr.appendChild(element("td", t.last[DATE], "date"));
            table.appendChild(tr);
        });
        document.getElementById("thread-count").textContent = order.length + " threads";
        list.textContent = "";
        list.appendChild(table);
    }

    // ---- the thread page: one conversation in order ----

    function showThread(data, folder, archiveRoot) {
        var values = hashValues();
        var id = parseInt(values.t, 10), wanted = parseInt(values.m, 10);
        var rows = data.rows.filter(function (r) { return r[THREAD] === id; });
        var view = document.getElementById("thread");
        view.textContent = "";
        if (!rows.length) { view.appendChild(element("p", "There is no such thread.", "problem")); return; }
        document.getElementById("thread-subject").textContent = subjectText(rows[0]);
        document.title = subjectText(rows[0]) + " - " + data.group;
        var chunks = {};
        rows.forEach(function (r) { chunks[Math.floor(r[NUMBER] / data.chunk)] = true; });
        var pending = Object.keys(chunks).length;
        function render() {
            var bodies = texts[folder] || {};
            rows.forEach(function (r) {
                var article = element("article", null, "message");
                article.id = "m" + r[NUMBER];
                article.style.marginLeft = Math.min(r[DEPTH], 8) * 1.5 + "em";
                var header = element("header");
                header.appendChild(element("div", subjectText(r), "subject"));
                header.appendChild(element("div", "#" + r[NUMBER] + " \u00b7 " + r[DATE] + " \u00b7 " + r[SENDER]));
                header.appendChild(link(archiveRoot + encodePath(r[FILE]), "Stored file: " + r[FILE].split("/").pop()));
                article.appendChild(header);
                article.appendChild(element("pre", bodies[r[NUMBER]] || ""));
                view.appendChild(article);
            });
            var target = document.getElementById("m" + wanted);
            if (target && target.scrollIntoView) target.scrollIntoView();
            document.body.setAttribute("data-ready", "true");
        }
        Object.keys(chunks).forEach(function (c) {
            var name = ("0000" + c).slice(-4);
            loadScript("text/" + name + ".js", function () { if (--pending === 0) render(); });
        });
    }

    // ---- the archive page: search by subject and sender over every group ----

    function showArchiveSearch() {
        var box = document.getElementById("archive-search");
        var results = document.getElementById("search-results");
        var status = document.getElementById("search-status");
        var pages = document.body.getAttribute("data-pages");
        var folders = Array.prototype.map.call(document.querySelectorAll("tr[data-group]"),
                                               function (tr) { return tr.getAttribute("data-group"); });
        var loaded = false, loading = false;
        function search() {
            var words = wordsOf(box.value);
            results.textContent = "";
            if (!words.length) { status.textContent = ""; return; }
            var found = 0, limit = 200;
            folders.forEach(function (folder) {
                var data = groups[folder];
                if (!data) return;
                data.rows.forEach(function (r) {
                    if (r[PROBLEM] || !matches(r, words)) return;
                    found += 1;
                    if (found > limit) return;
                    var li = element("li");
                    li.appendChild(element("span", data.group + " #" + r[NUMBER] + " \u00b7 " + r[DATE] + " \u00b7 " + r[SENDER] + " \u00b7 "));
                    li.appendChild(link(pages + encodeURIComponent(folder) + "/" + threadHref("", r), subjectText(r)));
                    results.appendChild(li);
                });
            });
            var which = (found === 1 ? " message" : " messages") + " whose subject or sender holds the words";
            status.textContent = found > limit ? found + which + ", the first " + limit + " shown" : found + which;
        }
        box.addEventListener("input", function () {
            if (loaded) { search(); return; }
            status.textContent = "Loading the message lists\u2026";
            if (loading) return;
            loading = true;
            var pending = folders.length;
            if (!pending) { loaded = true; search(); return; }
            folders.forEach(function (folder) {
                loadScript(pages + encodeURIComponent(folder) + "/messages.js", function () {
                    if (--pending === 0) { loaded = true; search(); }
                });
            });
        });
    }

    function start() {
        var page = document.body.getAttribute("data-page");
        var folder = document.body.getAttribute("data-group");
        var archiveRoot = document.body.getAttribute("data-root") || "";
        if (page === "archive") { showArchiveSearch(); return; }
        var data = groups[folder];
        if (!data) return;
        if (page === "group") { showMessages(data, archiveRoot); showThreads(data); }
        if (page === "thread") {
            showThread(data, folder, archiveRoot);
            window.addEventListener("hashchange", function () { showThread(data, folder, archiveRoot); });
        }
    }

    document.addEventListener("DOMContentLoaded", start);

    return {
        messages: function (data) { groups[data.folder] = data; },
        texts: function (folder, chunk, bodies) {
            var all = texts[folder] || (texts[folder] = {});
            Object.keys(bodies).forEach(function (n) { all[n] = bodies[n]; });
        }
    };
})();
