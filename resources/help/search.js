// The search index in search_data.js calls g() once per page and v() once per word.
var pages = [];
var words = {};

function g(file, title) {
  pages.push({ file: file, title: title });
}

// entries: "page.count page.count ..."
function v(word, entries) {
  var found = {};
  entries.split(" ").forEach(function (entry) {
    var parts = entry.split(".");
    found[parseInt(parts[0], 10)] = parseInt(parts[1], 10);
  });
  words[word] = found;
}

// Pages that hold every word, with the total count of the words in each.
function search(text) {
  var terms = text.toLowerCase().split(/[^\p{L}]+/u).filter(function (t) { return t.length > 0; });
  if (terms.length === 0)
    return [];
  var scores = null;
  terms.forEach(function (term) {
    var found = words[term] || {};
    var next = {};
    Object.keys(found).forEach(function (page) {
      if (scores === null || page in scores)
        next[page] = (scores === null ? 0 : scores[page]) + found[page];
    });
    scores = next;
  });
  return Object.keys(scores)
    .sort(function (a, b) { return scores[b] - scores[a]; })
    .map(function (page) { return pages[page]; });
}

function showResults(text) {
  var list = document.getElementById("results");
  list.innerHTML = "";
  search(text).forEach(function (page) {
    var item = document.createElement("li");
    var link = document.createElement("a");
    link.href = page.file;
    link.innerHTML = page.title;
    item.appendChild(link);
    list.appendChild(item);
  });
}
