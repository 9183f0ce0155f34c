"""A learned evaluation: positions from qorat's self-play and a network trained on them
(docs/design.md says what each module holds; docs/net.md how a net is made)."""
