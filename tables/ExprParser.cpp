/*
 * Parses an expression by recursive descent, turning the token list into an evaluation tree. There
 * is one method per precedence level, from loosest to tightest: OR, AND, NOT, a single comparison,
 * + and -, * and /, unary minus, and finally literals, fields, calls and parentheses. Each level
 * returns a Parsed pair holding the node and whether it reads no field, and finish folds constant
 * subtrees other than dates into literals as they are built. Errors are thrown as ExprError with
 * token positions, and the constructor and Nesting cap the token count and nesting depth.
 */
#include "ExprParser.h"

#include "ExprCompare.h"
#include "ExprError.h"
#include "ExprFields.h"
#include "ExprFunctions.h"
#include "ExprOperators.h"

#include "LanguageDriver.h"

namespace tables::expr {

namespace {

// Generous for any filter a person or the program writes; keeps recursion,
// here and in the evaluation of the tree, far from the stack's limits.
constexpr size_t kMaxTokens = 10000;
constexpr int kMaxNesting = 200;

bool comparisonOf(const Token &t, CompareOp *op)
{
    static const struct {
        const char *text;
        CompareOp op;
    } ops[] = {{"=", CompareOp::Equal},   {"<>", CompareOp::NotEqual},  {"<", CompareOp::Less},
               {">", CompareOp::Greater}, {"<=", CompareOp::LessEqual}, {">=", CompareOp::GreaterEqual}};
    for (const auto &o : ops)
        if (t.is(o.text)) {
            *op = o.op;
            return true;
        }
    return false;
}

// String tokens are shown in single quotes and all others in double quotes, so that a text literal
// reads differently from a name or an operator in messages.
QString quoted(const Token &t)
{
    return t.kind == TokenKind::String ? QStringLiteral("'%1'").arg(t.text) : QStringLiteral("\"%1\"").arg(t.text);
}

} // namespace

// The whole text is tokenized up front, and a list longer than kMaxTokens is refused before any
// parsing.
Parser::Parser(const QString &text, const TableSchema &schema, BuildContext &build)
    : tokens_(tokenize(text)), schema_(schema), build_(build)
{
    if (tokens_.size() > kMaxTokens)
        throw ExprError{QStringLiteral("the expression is too long (more than %1 tokens)").arg(kMaxTokens)};
}

// Depth grows on each parseOr, NOT and unary minus, so parentheses, function arguments and
// repeated prefixes all count against kMaxNesting.
Parser::Nesting::Nesting(Parser &p) : parser(p)
{
    if (++parser.depth_ > kMaxNesting)
        throw ExprError{QStringLiteral("the expression is nested too deeply (more than %1 levels)").arg(kMaxNesting)};
}

NodePtr Parser::parse()
{
    Parsed result = parseOr();
    const Token &t = peek();
    // Leftover tokens mean the expression ended early: a stray ")" or two operands side by side,
    // such as "A B".
    if (t.kind != TokenKind::End) {
        if (t.is(")"))
            throw ExprError{QStringLiteral("\")\" at position %1 has no matching \"(\"").arg(t.position)};
        throw ExprError{QStringLiteral("missing operator before %1 at position %2").arg(quoted(t)).arg(t.position)};
    }
    return std::move(result.node);
}

Parser::Parsed Parser::finish(NodePtr node, bool constant)
{
    // Constant subtrees other than dates are evaluated once into a Literal; for example
    // LEFT('abc', 2) becomes the literal 'ab' at parse time.
    if (constant && node->type() != ExprType::Date)
        return {Literal::fold(*node, build_.slotCount), true};
    return {std::move(node), constant};
}

void Parser::missingOperand() const
{
    const Token &t = peek();
    if (pos_ == 0)
        throw ExprError{QStringLiteral("missing operand before %1 at position %2").arg(quoted(t)).arg(t.position)};
    const Token &before = tokens_[pos_ - 1];
    if (t.kind == TokenKind::End)
        throw ExprError{
            QStringLiteral("%1 at position %2 has no right operand").arg(quoted(before)).arg(before.position)};
    throw ExprError{QStringLiteral("missing operand between %1 and %2 at position %3")
                        .arg(quoted(before), quoted(t))
                        .arg(t.position)};
}

Parser::Parsed Parser::parseOr()
{
    const Nesting nesting(*this);
    Parsed left = parseAnd();
    // The loop makes OR left-associative, so A OR B OR C builds (A OR B) OR C; AND works the same
    // way.
    while (peek().isKeyword("OR")) {
        take();
        Parsed right = parseAnd();
        // A combined node is constant only when both of its sides are.
        const bool constant = left.constant && right.constant;
        left = finish(makeLogical(false, std::move(left.node), std::move(right.node)), constant);
    }
    return left;
}

Parser::Parsed Parser::parseAnd()
{
    Parsed left = parseNot();
    while (peek().isKeyword("AND")) {
        take();
        Parsed right = parseNot();
        const bool constant = left.constant && right.constant;
        left = finish(makeLogical(true, std::move(left.node), std::move(right.node)), constant);
    }
    return left;
}

// NOT binds looser than comparisons: NOT Code = 60 is NOT (Code = 60).
Parser::Parsed Parser::parseNot()
{
    if (!peek().isKeyword("NOT"))
        return parseComparison();
    take();
    const Nesting nesting(*this);
    // NOT recurses to allow NOT NOT x, and the Nesting guard limits how long such chains get.
    Parsed operand = parseNot();
    return finish(makeNot(std::move(operand.node)), operand.constant);
}

Parser::Parsed Parser::parseComparison()
{
    Parsed left = parseAdditive();
    CompareOp op;
    if (!comparisonOf(peek(), &op))
        return left;
    take();
    Parsed right = parseAdditive();
    CompareOp again;
    // Only one comparison is allowed at this level: A = B = C is refused rather than comparing a
    // Boolean result with C.
    if (comparisonOf(peek(), &again))
        throw ExprError{QStringLiteral("comparisons cannot be chained (\"%1\" at position %2)")
                            .arg(peek().text)
                            .arg(peek().position)};
    const bool constant = left.constant && right.constant;
    return finish(makeComparison(op, std::move(left.node), std::move(right.node), build_), constant);
}

Parser::Parsed Parser::parseAdditive()
{
    Parsed left = parseTerm();
    while (peek().is("+") || peek().is("-")) {
        // Arithmetic operators are single-character tokens, so the first character names the
        // operation.
        const QChar op = take().text[0];
        Parsed right = parseTerm();
        const bool constant = left.constant && right.constant;
        left = finish(makeArithmetic(op, std::move(left.node), std::move(right.node), build_), constant);
    }
    return left;
}

Parser::Parsed Parser::parseTerm()
{
    Parsed left = parseUnary();
    while (peek().is("*") || peek().is("/")) {
        const QChar op = take().text[0];
        Parsed right = parseUnary();
        const bool constant = left.constant && right.constant;
        left = finish(makeArithmetic(op, std::move(left.node), std::move(right.node), build_), constant);
    }
    return left;
}

Parser::Parsed Parser::parseUnary()
{
    if (!peek().is("-"))
        return parsePrimary();
    take();
    const Nesting nesting(*this);
    // Repeated minus signs recurse and are counted by Nesting, the same as NOT.
    Parsed operand = parseUnary();
    return finish(makeNegation(std::move(operand.node)), operand.constant);
}

Parser::Parsed Parser::parsePrimary()
{
    const Token &t = peek();
    switch (t.kind) {
    // Literals are constant, so they can be folded into larger constant subtrees.
    case TokenKind::Integer: take(); return {std::make_unique<Literal>(t.integer), true};
    case TokenKind::Float: take(); return {std::make_unique<Literal>(t.number), true};
    case TokenKind::String:
        take();
        // Text literals are encoded into bytes of the table's code page, so they compare directly
        // with the stored field bytes.
        return {std::make_unique<Literal>(build_.codePage->encode(t.text).toStdString()), true};
    case TokenKind::Name:
        // A keyword where an operand belongs means the operand is missing, as in "A AND OR B".
        if (t.isKeyword("AND") || t.isKeyword("OR") || t.isKeyword("NOT"))
            missingOperand();
        return parseName();
    case TokenKind::Operator:
        if (t.is("(")) {
            const int open = t.position;
            take();
            // A group re-enters at the OR level, so any expression fits inside it, and the group
            // is returned as it is, with no node added.
            Parsed inner = parseOr();
            if (!peek().is(")")) {
                if (peek().kind == TokenKind::End)
                    throw ExprError{QStringLiteral("\"(\" at position %1 is not closed").arg(open)};
                throw ExprError{
                    QStringLiteral("expected \")\" before %1 at position %2").arg(quoted(peek())).arg(peek().position)};
            }
            take();
            return inner;
        }
        break;
    case TokenKind::End: break;
    }
    // missingOperand throws on every path, so control never falls off the end of this function.
    missingOperand();
}

// A field, or a function call when "(" follows the name.
Parser::Parsed Parser::parseName()
{
    const Token &name = take();
    if (!peek().is("(")) {
        const int index = schema_.indexOf(name.text);
        if (index < 0)
            throw ExprError{QStringLiteral("unknown field \"%1\"").arg(name.text)};
        // Field values change from record to record, so field nodes are never constant.
        return {makeFieldNode(schema_.fields[size_t(index)]), false};
    }
    take();
    std::vector<NodePtr> args;
    // A call is constant when all of its arguments are, including a call with none, and finish
    // then folds it.
    bool constant = true;
    if (!peek().is(")")) {
        while (true) {
            Parsed arg = parseOr();
            constant = constant && arg.constant;
            args.push_back(std::move(arg.node));
            if (!peek().is(","))
                break;
            take();
        }
        if (!peek().is(")")) {
            if (peek().kind == TokenKind::End)
                throw ExprError{QStringLiteral("the argument list of %1 is not closed").arg(name.text)};
            throw ExprError{QStringLiteral("expected \",\" or \")\" before %1 at position %2")
                                .arg(quoted(peek()))
                                .arg(peek().position)};
        }
    }
    take();
    return finish(makeFunction(name.text, std::move(args), build_), constant);
}

} // namespace tables::expr
