# Reads an HTML page with Python's own parser and prints what it found, one event a line:
# "S<tab>tag<tab>name=value..." for a start tag, "E<tab>tag" for an end tag, "D<tab>text" for
# non-blank text and "C<tab>text" for a comment. Character references are resolved; tab, line
# feed and backslash in values are written as \t, \n and \\.
# Usage: python3 html_probe.py page.html encoding
import html.parser
import sys


def esc(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")


class Probe(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.lines = []

    def handle_starttag(self, tag, attrs):
        self.lines.append("\t".join(["S", tag] + ["%s=%s" % (k, esc(v or "")) for k, v in attrs]))

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)

    def handle_endtag(self, tag):
        self.lines.append("E\t" + tag)

    def handle_data(self, data):
        if data.strip():
            self.lines.append("D\t" + esc(data))

    def handle_comment(self, data):
        self.lines.append("C\t" + esc(data))


with open(sys.argv[1], "rb") as f:
    text = f.read().decode(sys.argv[2])
probe = Probe()
probe.feed(text)
probe.close()
sys.stdout.buffer.write(("\n".join(probe.lines) + "\n").encode("utf-8"))
