-- Money commands of the command queue ("PAYIN", "PAYOUT", "HANDPAY_CONFIRM", "HANDPAY_CANCEL")
-- are settled exactly once per client, also when the client stops between taking a command and
-- booking it. The client marks a money command open in the transaction that takes it from the
-- queue, and settles it in the transaction that books its money (or, when nothing is booked, in
-- one of its own); a client that starts again runs the commands it left open.
--
-- SETTLED: NULL for any other command (and for commands taken before this script); 0 taken and
-- not settled yet; 1 settled. SETTLE_RESULT: 0 booked; 1 nothing to book (no handpay waiting, no
-- credit to pay out); a negative value: refused, with the client's reason (-4 payments not allowed
-- now, -2 above the credit limit, -10 missing or bad parameters, -11 not from a registered sender
-- or not addressed to the client, -13 above the attendant's pay-in limit, or the money
-- procedure's own refusal). SETTLE_CREDITS: the credits booked.

ALTER TABLE COMMAND_EXECUTIONS
    ADD SETTLED SMALLINT,
    ADD SETTLE_RESULT INTEGER,
    ADD SETTLE_CREDITS BIGINT,
    ADD SETTLE_TIME TIMESTAMP;
CREATE INDEX IX_COMMAND_EXECUTIONS_OPEN ON COMMAND_EXECUTIONS (CLIENT_IP, SETTLED);
COMMIT;
