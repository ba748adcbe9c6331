#include "manifest/xml_document.h"

#include "manifest/manifest_texts.h"
#include "sys/atomic_file.h"
#include "sys/file_ops.h"
#include "sys/sys_texts.h"
#include "sys/unique_fd.h"

#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <mutex>
#include <string_view>

namespace vorlane {

namespace {

struct ParserContextFree {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};
struct XPathObjectFree {
    void operator()(xmlXPathObject* object) const { xmlXPathFreeObject(object); }
};

using ParserContextPtr = std::unique_ptr<xmlParserCtxt, ParserContextFree>;
using XPathObjectPtr = std::unique_ptr<xmlXPathObject, XPathObjectFree>;

// The parse that runs on this thread; the entity loader refuses every resource
// it would fetch for it (the document itself is read from an open descriptor,
// so it never passes through the loader).
thread_local const xmlParserCtxt* t_parseWithoutFetching = nullptr;
xmlExternalEntityLoader g_defaultEntityLoader = nullptr;

xmlParserInput* RefusingEntityLoader(const char* url, const char* id, xmlParserCtxt* context)
{
    if (context != nullptr && context == t_parseWithoutFetching)
        return nullptr;
    return g_defaultEntityLoader(url, id, context);
}

void InstallRefusingEntityLoader()
{
    static std::once_flag once;
    std::call_once(once, [] {
        g_defaultEntityLoader = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(RefusingEntityLoader);
    });
}

// Keeps the first error the parser reports, with its line, for the caller.
// The parser hands over its own context; its _private field holds the text.
void CollectParseError(void* parserContext, xmlError* error)
{
    const auto* context = static_cast<const xmlParserCtxt*>(parserContext);
    auto* text = context != nullptr ? static_cast<std::string*>(context->_private) : nullptr;
    if (text == nullptr || error == nullptr || error->level < XML_ERR_ERROR || !text->empty())
        return;
    std::string message = error->message != nullptr ? error->message : std::string(kUnknownParseError);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    *text = std::string(kParseErrorLine) + std::to_string(error->line) + ": " + message;
}

bool HasZero(const NarrowString& text) { return text.find('\0') != NarrowString::npos; }

const xmlChar* XmlText(const NarrowString& text) { return reinterpret_cast<const xmlChar*>(text.c_str()); }

// UTF-8 from libxml2 as UTF-16; plain ASCII, the usual case, needs no decoding.
WideString WideFromXml(const xmlChar* text)
{
    const std::size_t length = std::strlen(reinterpret_cast<const char*>(text));
    xmlChar highBits = 0;
    for (std::size_t i = 0; i < length; ++i)
        highBits |= text[i];
    if (highBits >= 0x80)
        return NarrowToWide(std::string_view(reinterpret_cast<const char*>(text), length));
    WideString wide(length, u'\0');
    for (std::size_t i = 0; i < length; ++i)
        wide[i] = text[i];
    return wide;
}

// Whether zero-terminated UTF-8 text and UTF-16 text hold the same characters.
bool SameText(const xmlChar* utf8, std::u16string_view wide)
{
    std::size_t i = 0;
    for (; utf8[i] != 0 && i < wide.size(); ++i) {
        if (utf8[i] >= 0x80 || wide[i] >= 0x80)
            return NarrowToWide(reinterpret_cast<const char*>(utf8 + i)) == wide.substr(i);
        if (utf8[i] != wide[i])
            return false;
    }
    return utf8[i] == 0 && i == wide.size();
}

// The text an attribute holds, entity references included as the parser kept them.
WideString AttributeValue(const xmlAttr* attribute)
{
    const xmlNode* children = attribute->children;
    if (children == nullptr)
        return WideString();
    if (children->next == nullptr && children->type == XML_TEXT_NODE && children->content != nullptr)
        return WideFromXml(children->content);
    std::unique_ptr<xmlChar, decltype(xmlFree)> value(xmlNodeListGetString(attribute->doc, children, 1), xmlFree);
    return value ? WideFromXml(value.get()) : WideString();
}

// Matches the name as written in the document, prefix included.
bool AttributeNameIs(const xmlAttr* attribute, std::u16string_view name)
{
    const xmlChar* prefix = attribute->ns != nullptr ? attribute->ns->prefix : nullptr;
    if (prefix == nullptr)
        return SameText(attribute->name, name);
    const std::size_t colon = name.find(u':');
    return colon != std::u16string_view::npos && SameText(prefix, name.substr(0, colon)) &&
           SameText(attribute->name, name.substr(colon + 1));
}

// Output sink that writes to a descriptor and remembers the first failure.
struct FileSink {
    int fd = -1;
    int error = 0;
};

int WriteToSink(void* context, const char* buffer, int length)
{
    auto* sink = static_cast<FileSink*>(context);
    if (!WriteAll(sink->fd, std::string_view(buffer, static_cast<std::size_t>(length)))) {
        sink->error = errno;
        return -1;
    }
    return length;
}

// Runs one parse (read) with the entity loader refusing everything it would
// fetch; reason receives the first error.
template <typename Read>
XmlDocument ParseWithoutFetching(std::string& reason, Read read)
{
    InstallRefusingEntityLoader();
    ParserContextPtr context(xmlNewParserCtxt());
    if (!context) {
        reason = kOutOfMemory;
        return XmlDocument();
    }
    context->sax->serror = CollectParseError;
    context->_private = &reason;
    t_parseWithoutFetching = context.get();
    // Whitespace is kept and nothing outside the document is read: no network,
    // no external subset, no entity substitution, no validation.
    xmlDoc* doc = read(context.get());
    t_parseWithoutFetching = nullptr;
    XmlDocument parsed(doc);
    if (!parsed || !context->wellFormed || !context->nsWellFormed) {
        if (reason.empty())
            reason = kNotWellFormed;
        return XmlDocument();
    }
    return parsed;
}

int CloseSink(void*) { return 0; }

// Writes the document to the open descriptor exactly as it stands.
Status WriteDocument(const XmlDocument& doc, int fd)
{
    FileSink sink{fd, 0};
    const char* encoding =
        doc.Get()->encoding != nullptr ? reinterpret_cast<const char*>(doc.Get()->encoding) : nullptr;
    // The parser marks a document that had no XML declaration with -1; saving
    // it without edits should not add one.
    const int options = XML_SAVE_AS_XML | (doc.Get()->standalone == -1 ? XML_SAVE_NO_DECL : 0);
    xmlSaveCtxt* save = xmlSaveToIO(WriteToSink, CloseSink, &sink, encoding, options);
    if (save == nullptr)
        return Status::Failure(std::string(kCannotWriteEncoding) + (encoding != nullptr ? encoding : "UTF-8"));
    const long saved = xmlSaveDoc(save, doc.Get());
    const int closed = xmlSaveClose(save);
    if (sink.error != 0)
        return Status::Failure(ErrnoText(sink.error));
    if (saved < 0 || closed < 0)
        return Status::Failure(std::string(kDocumentNotWritten));
    return Status::Ok();
}

} // namespace

Result<XmlDocument> LoadXmlDocument(const NarrowString& path)
{
    if (path.empty() || HasZero(path))
        return Status::Failure(std::string(kNotValidFileName));
    // Without O_NONBLOCK a named pipe in the manifest's place would block the open.
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0)
        return Status::Failure(ErrnoText(errno));
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return Status::Failure(std::string(kNotRegularFile));

    std::string reason;
    XmlDocument document = ParseWithoutFetching(reason, [&](xmlParserCtxt* context) {
        return xmlCtxtReadFd(context, file.get(), path.c_str(), nullptr, XML_PARSE_NONET);
    });
    if (!document)
        return Status::Failure(reason);
    return document;
}

XmlDocument CopyXmlDocument(const XmlDocument& doc)
{
    return doc ? XmlDocument(xmlCopyDoc(doc.Get(), 1)) : XmlDocument();
}

Result<XmlDocument> ParseXmlDocument(std::string_view bytes, const NarrowString& name)
{
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return Status::Failure(std::string(kFileTooLarge));
    std::string reason;
    XmlDocument document = ParseWithoutFetching(reason, [&](xmlParserCtxt* context) {
        return xmlCtxtReadMemory(context, bytes.data(), static_cast<int>(bytes.size()), name.c_str(), nullptr,
                                 XML_PARSE_NONET);
    });
    if (!document)
        return Status::Failure(reason);
    return document;
}

XPathQuery::XPathQuery(const XmlDocument& doc, std::u16string_view query) : m_doc(doc.Get())
{
    const NarrowString expression = WideToNarrow(query);
    if (!doc || HasZero(expression))
        return;
    m_context.reset(xmlXPathNewContext(m_doc));
    if (!m_context)
        return;
    // Invalid queries are a result here, not a message on standard error.
    m_context->error = [](void*, xmlError*) {};
    xmlXPathContextSetCache(m_context.get(), 1, -1, 0);
    m_expression.reset(xmlXPathCtxtCompile(m_context.get(), XmlText(expression)));
}

bool XPathQuery::Select(xmlNode* context, std::vector<xmlNode*>& nodes) const
{
    nodes.clear();
    if (!m_expression)
        return false;
    m_context->node = context != nullptr ? context : reinterpret_cast<xmlNode*>(m_doc);
    XPathObjectPtr result(xmlXPathCompiledEval(m_expression.get(), m_context.get()));
    if (!result || result->type != XPATH_NODESET)
        return false;
    if (const xmlNodeSet* set = result->nodesetval; set != nullptr) {
        nodes.reserve(static_cast<std::size_t>(set->nodeNr));
        // Namespace nodes are copies that die with the result; they are left out.
        for (int i = 0; i < set->nodeNr; ++i) {
            if (set->nodeTab[i]->type != XML_NAMESPACE_DECL)
                nodes.push_back(set->nodeTab[i]);
        }
    }
    return true;
}

std::optional<std::vector<xmlNode*>> SelectNodeList(const XmlDocument& doc, xmlNode* context, const WideString& query)
{
    const XPathQuery compiled(doc, query);
    std::vector<xmlNode*> nodes;
    if (!compiled.Select(context, nodes))
        return std::nullopt;
    return nodes;
}

std::optional<WideString> ReadAttribute(const xmlNode* element, std::u16string_view name)
{
    std::optional<WideString> value;
    ReadAttributes(element, std::span(&name, 1), std::span(&value, 1));
    return value;
}

void ReadAttributes(const xmlNode* element, std::span<const std::u16string_view> names,
                    std::span<std::optional<WideString>> values)
{
    const std::size_t count = std::min(names.size(), values.size());
    for (std::size_t i = 0; i < count; ++i)
        values[i].reset();
    if (element == nullptr || element->type != XML_ELEMENT_NODE)
        return;
    // Attribute names are unique within an element, so each one fills at most one slot.
    for (const xmlAttr* attribute = element->properties; attribute != nullptr; attribute = attribute->next) {
        // The first character as written rules out most names without a full comparison.
        const xmlChar* written =
            attribute->ns != nullptr && attribute->ns->prefix != nullptr ? attribute->ns->prefix : attribute->name;
        const char16_t lead = written[0];
        for (std::size_t i = 0; i < count; ++i) {
            const bool leadMatches = names[i].empty() || lead >= 0x80 || names[i][0] >= 0x80 || names[i][0] == lead;
            if (!values[i] && leadMatches && AttributeNameIs(attribute, names[i])) {
                values[i] = AttributeValue(attribute);
                break;
            }
        }
    }
}

Status SaveXmlDocument(const XmlDocument& doc, const NarrowString& target)
{
    if (!doc)
        return Status::Failure(std::string(kNoDocumentLoaded));
    if (target.empty() || HasZero(target))
        return Status::Failure(std::string(kNotValidFileName));

    // The target's permission bits carry over to the new file.
    mode_t mode = S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH;
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return Status::Failure(target + std::string(kIsAFolder));
        mode = info.st_mode & 07777;
    }

    Result<AtomicFile> file = AtomicFile::Create(FolderOf(target), mode);
    if (!file)
        return Status::Failure(std::string(kCannotSave) + target + ": " + file.message());
    if (Status written = WriteDocument(doc, file->fd()); !written)
        return Status::Failure(std::string(kCannotSave) + target + ": " + written.message());
    const StepResult saved = file->Commit(target, CommitMode::Replace);
    if (!saved)
        return Status::Failure(std::string(kCannotSave) + target + ": " + saved.message());
    return Status::Ok();
}

WideString AttributeText(const xmlAttr* attribute) { return AttributeValue(attribute); }

} // namespace vorlane
