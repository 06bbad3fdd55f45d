#include "engine/xml/Xml.h"

namespace engine::xml {
namespace {

bool isNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':'; }
bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// pugixml keeps an unknown or unterminated reference ("Tom & Jerry", "&nbsp;") as literal text;
// in XML without a DTD both are errors, so every reference outside comments, CDATA sections and
// processing instructions must be one of the five entities or a character reference.
void checkReferences(std::string_view text) {
  size_t i = 0;
  auto skipPast = [&](std::string_view end) {
    size_t at = text.find(end, i);
    i = at == std::string_view::npos ? text.size() : at + end.size();
  };
  while (i < text.size()) {
    if (text.compare(i, 4, "<!--") == 0) {
      skipPast("-->");
    } else if (text.compare(i, 9, "<![CDATA[") == 0) {
      skipPast("]]>");
    } else if (text.compare(i, 2, "<?") == 0) {
      skipPast("?>");
    } else if (text[i] == '&') {
      size_t j = i + 1;
      bool ok = false;
      if (j < text.size() && text[j] == '#') {
        ++j;
        bool hex = j < text.size() && text[j] == 'x';
        if (hex) ++j;
        size_t digits = j;
        while (j < text.size() && (hex ? isHexDigit(text[j]) : isDigit(text[j]))) ++j;
        ok = j > digits && j < text.size() && text[j] == ';';
      } else if (j < text.size() && isNameStart(text[j])) {
        while (j < text.size() && isNameChar(text[j])) ++j;
        std::string_view name = text.substr(i + 1, j - i - 1);
        ok = j < text.size() && text[j] == ';' &&
             (name == "lt" || name == "gt" || name == "amp" || name == "apos" || name == "quot");
      }
      if (!ok)
        throw ParseError("XML is not well-formed: unknown or unescaped reference at offset " + std::to_string(i));
      i = j + 1;
    } else {
      ++i;
    }
  }
}

// pugixml keeps every attribute it reads, a repeated name included.
void checkUniqueAttributes(pugi::xml_node root) {
  struct Checker : pugi::xml_tree_walker {
    bool for_each(pugi::xml_node& node) override {
      for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        for (pugi::xml_attribute b = a.next_attribute(); b; b = b.next_attribute())
          if (std::string_view(a.name()) == b.name())
            throw ParseError(std::string("XML is not well-formed: attribute ") + a.name() + " repeated in element " +
                             node.name());
      return true;
    }
  } checker;
  pugi::xml_node first = root;
  checker.for_each(first);
  root.traverse(checker);
}

}  // namespace

std::string Element::attribute(std::string_view name) const {
  return node_.attribute(std::string(name).c_str()).value();
}

std::string Element::text() const {
  std::string out;
  struct Collector : pugi::xml_tree_walker {
    std::string& out;
    explicit Collector(std::string& o) : out(o) {}
    bool for_each(pugi::xml_node& node) override {
      if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) out += node.value();
      return true;
    }
  } collector(out);
  pugi::xml_node node = node_;
  node.traverse(collector);
  return out;
}

Document Document::parse(std::string_view text) {
  Document d;
  // pugixml accepts several root elements and character data beside the root; a well-formed
  // document has one root and nothing but markup around it, so those are checked here.
  // Parsed as a fragment, so that character data beside the root is kept and can be refused.
  const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_fragment;
  pugi::xml_parse_result result = d.doc_->load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
  if (!result)
    throw ParseError(std::string("XML is not well-formed: ") + result.description() + " at offset " +
                     std::to_string(result.offset));
  checkReferences(text);
  int roots = 0;
  for (pugi::xml_node n : d.doc_->children()) {
    if (n.type() == pugi::node_element) ++roots;
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
      std::string_view v = n.value();
      if (v.find_first_not_of(" \t\r\n") != std::string_view::npos)
        throw ParseError("XML is not well-formed: text outside the root element");
    }
  }
  if (roots == 0) throw ParseError("XML is not well-formed: no root element");
  if (roots > 1) throw ParseError("XML is not well-formed: more than one root element");
  checkUniqueAttributes(d.doc_->document_element());
  return d;
}

std::vector<Element> Document::elementsNamed(std::string_view name) const {
  std::vector<Element> out;
  struct Finder : pugi::xml_tree_walker {
    std::shared_ptr<const pugi::xml_document> document;
    std::string_view name;
    std::vector<Element>& out;
    Finder(std::shared_ptr<const pugi::xml_document> d, std::string_view n, std::vector<Element>& o)
        : document(std::move(d)), name(n), out(o) {}
    bool for_each(pugi::xml_node& node) override {
      if (node.type() == pugi::node_element && name == node.name()) out.emplace_back(document, node);
      return true;
    }
  } finder(doc_, name, out);
  doc_->traverse(finder);
  return out;
}

Element Document::root() const { return Element(doc_, doc_->document_element()); }

}  // namespace engine::xml
