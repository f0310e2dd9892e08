-- English texts a station stored from its own defaults while they were misspelt: a database that
-- still holds such a row would keep showing the old spelling. Only rows that read exactly as the
-- old default are mended; an installation's own wording of the same message stays.
UPDATE LANG_MESSAGES SET LANG_MESSAGE = 'Pay via Handpay'
  WHERE LANG_ID = 11 AND LANG_MSG_ID = 1709 AND LANG_MESSAGE = 'Pay via Hanpday';
UPDATE LANG_MESSAGES SET LANG_MESSAGE = 'Hopper payout in progress. Please wait.'
  WHERE LANG_ID = 11 AND LANG_MSG_ID = 1514 AND LANG_MESSAGE = 'Hoper payout in progress. Please wait.';
COMMIT;
