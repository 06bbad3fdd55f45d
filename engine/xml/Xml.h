#pragma once

#include <memory>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::xml {

// Raised for a text that is not well-formed XML; the message names the reason and the offset.
class ParseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An element of a parsed document; it keeps the document alive.
class Element {
 public:
  Element(std::shared_ptr<const pugi::xml_document> document, pugi::xml_node node)
      : document_(std::move(document)), node_(node) {}

  std::string name() const { return node_.name(); }
  bool hasAttributes() const { return static_cast<bool>(node_.first_attribute()); }
  // The value of the element's first attribute, whatever its name; empty when it has none.
  std::string firstAttributeValue() const { return node_.first_attribute().value(); }
  // The value of the attribute of that name; empty when it has none.
  std::string attribute(std::string_view name) const;
  // Every piece of character data inside the element, in document order, entities and character
  // references decoded.
  std::string text() const;

 private:
  std::shared_ptr<const pugi::xml_document> document_;
  pugi::xml_node node_;
};

class Document {
 public:
  // Throws ParseError when the text is not a well-formed document with exactly one root element.
  static Document parse(std::string_view text);

  // Every element of that name at any depth, in document order.
  std::vector<Element> elementsNamed(std::string_view name) const;
  Element root() const;

 private:
  Document() : doc_(std::make_shared<pugi::xml_document>()) {}
  std::shared_ptr<pugi::xml_document> doc_;
};

}  // namespace engine::xml
