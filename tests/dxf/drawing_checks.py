"""What every read-back check of a drawing starts from: its problems so far,
the audit's first among them."""


class Problems(list):
    def expect(self, condition, what):
        if not condition:
            self.append(what)


def audited(doc):
    """The problems of `doc`, starting with the errors ezdxf's audit finds."""
    problems = Problems()
    auditor = doc.audit()
    problems.expect(not auditor.has_errors, "audit errors: %s" % [str(e) for e in auditor.errors])
    return problems
