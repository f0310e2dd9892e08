/* Base objects of the station database: the record of applied schema scripts and a trivial
   selectable procedure used to measure round trips and to check that a connection answers.
   Scripts in this folder run in name order through isql (scripts/db-create.sh); each one keeps
   to plain DDL/PSQL with SET TERM around procedure bodies. */

CREATE TABLE SCHEMA_SCRIPTS (
    SCRIPT_NAME VARCHAR(100) NOT NULL PRIMARY KEY,
    APPLIED_AT  TIMESTAMP DEFAULT CURRENT_TIMESTAMP NOT NULL
);

SET TERM ^ ;

/* Answers one row with the value sent and the server's view of the call, so a client can check
   a round trip and the transaction and connection it ran in. */
CREATE PROCEDURE STATION_PING (VAL BIGINT)
RETURNS (RES_VALUE BIGINT, RES_TRANSACTION_ID BIGINT, RES_CONNECTION_ID BIGINT)
AS
BEGIN
    RES_VALUE = VAL;
    RES_TRANSACTION_ID = CURRENT_TRANSACTION;
    RES_CONNECTION_ID = CURRENT_CONNECTION;
    SUSPEND;
END^

SET TERM ; ^

COMMIT;
