"""The dictionaries the tests share, each loaded once per session."""

import pytest

import _orvel
from dictionary_data import JA_SMALL, ZH_SMALL


@pytest.fixture(scope="session")
def ja():
    return _orvel.JapaneseDictionary.load_payload(str(JA_SMALL))


@pytest.fixture(scope="session")
def zh():
    return _orvel.ChineseDictionary.load_payload(str(ZH_SMALL))


@pytest.fixture(scope="session", params=["ja", "zh"])
def dictionary(request, ja, zh):
    """Each language's dictionary in turn."""
    return {"ja": ja, "zh": zh}[request.param]
